#pragma once
// The servers of well-known mail providers, found by the domain of the user's address.
// The pages fill them in only when the user asks ("Найти сервер…"); nothing is guessed
// on its own. Each entry of the table (Providers.cpp) names the provider's own help page
// it was taken from.
#include <cstddef>
#include <cstdint>
#include <string>

// One server of a provider; a host of nullptr: the provider offers none of that protocol.
struct ProviderServer {
    const char* host;
    std::uint16_t port;
    std::uint32_t security;  // as "securityPOP" and "securitySmtp": 0 none, 1 STARTTLS, 2 SSL/TLS
};

struct MailProvider {
    const char* name;     // as its users know it
    const char* domains;  // the domains of its addresses, each followed by a blank
    ProviderServer pop3;
    ProviderServer imap;
    ProviderServer smtp;
};

// The provider of address: the part after its last "@", in any case and with blanks
// around the address ignored, among a provider's domains. nullptr when address is not
// of the form name@domain or no provider has the domain.
const MailProvider* FindProvider(const std::string& address);

// The domain of address as FindProvider reads it (lower case); empty when address is not
// of the form name@domain.
std::string AddressDomain(const std::string& address);

// What "Найти сервер…" says when it has nothing to fill in for address: that it is no
// address, that no provider it knows has its domain, or, with the provider found, that
// it has no server of the kind asked for.
std::string NothingFoundText(const std::string& address, const MailProvider* provider);

// The whole table, for its tests.
const MailProvider* Providers(std::size_t& count);
