// The well-known providers' servers: found by the domain of an address and by nothing
// else, and a table whose every entry a page can fill in.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "settings/Providers.h"

namespace {

struct AddressCase {
    const char* address;
    const char* pop3;  // nullptr: no provider, or none with POP3
    const char* smtp;  // nullptr: no provider
};

class FindProviderCases : public ::testing::TestWithParam<AddressCase> {};

}  // namespace

TEST_P(FindProviderCases, FindsTheProviderByTheDomainOfTheAddressAlone)
{
    const AddressCase& c = GetParam();
    const MailProvider* provider = FindProvider(c.address);
    if (c.smtp == nullptr) {
        EXPECT_EQ(provider, nullptr) << c.address;
        return;
    }
    ASSERT_NE(provider, nullptr) << c.address;
    EXPECT_STREQ(provider->smtp.host, c.smtp);
    if (c.pop3 == nullptr) {
        EXPECT_EQ(provider->pop3.host, nullptr);
    } else {
        EXPECT_STREQ(provider->pop3.host, c.pop3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, FindProviderCases,
    ::testing::Values(AddressCase{"ivan@gmail.com", "pop.gmail.com", "smtp.gmail.com"},
                      AddressCase{"  Ivan.Petrov@GMail.COM ", "pop.gmail.com", "smtp.gmail.com"},
                      AddressCase{"ivan@yandex.ru", "pop.yandex.ru", "smtp.yandex.ru"},
                      AddressCase{"ivan@ya.ru", "pop.yandex.ru", "smtp.yandex.ru"},
                      AddressCase{"ivan@bk.ru", "pop.mail.ru", "smtp.mail.ru"},
                      AddressCase{"ivan@hotmail.com", "outlook.office365.com", "smtp-mail.outlook.com"},
                      AddressCase{"ivan@contoso.onmicrosoft.com", "outlook.office365.com", "smtp.office365.com"},
                      AddressCase{"ivan@gmx.de", "pop.gmx.net", "mail.gmx.net"},
                      AddressCase{"ivan@web.de", "pop3.web.de", "smtp.web.de"},
                      AddressCase{"ivan@t-online.de", "securepop.t-online.de", "securesmtp.t-online.de"},
                      // iCloud and Proton's Bridge keep no POP3
                      AddressCase{"ivan@icloud.com", nullptr, "smtp.mail.me.com"},
                      AddressCase{"ivan@proton.me", nullptr, "127.0.0.1"},
                      // an address of the last "@": a name may hold one when quoted
                      AddressCase{"\"a@b\"@mail.ru", "pop.mail.ru", "smtp.mail.ru"},
                      // no address, or a domain no provider has
                      AddressCase{"ivan", nullptr, nullptr}, AddressCase{"", nullptr, nullptr},
                      AddressCase{"@gmail.com", nullptr, nullptr}, AddressCase{"ivan@", nullptr, nullptr},
                      AddressCase{"ivan@gmail.com.evil.example", nullptr, nullptr},
                      AddressCase{"ivan@notgmail.com", nullptr, nullptr},
                      AddressCase{"ivan@onmicrosoft.com", nullptr, nullptr},
                      AddressCase{"ivan@gmail.com x", nullptr, nullptr},
                      AddressCase{"ivan@example.org", nullptr, nullptr}));

TEST(Providers, TheDomainIsTheAddressesLastPartInLowerCase)
{
    EXPECT_EQ(AddressDomain(" Ivan@Example.ORG\t"), "example.org");
    EXPECT_EQ(AddressDomain("a@b@Mail.Ru"), "mail.ru");
    EXPECT_EQ(AddressDomain("ivan"), "");
    EXPECT_EQ(AddressDomain("ivan@"), "");
    EXPECT_EQ(AddressDomain("@example.org"), "");
    EXPECT_EQ(AddressDomain("ivan@exa mple.org"), "");
}

// What a page fills in from any entry is a server it can take: a host, a port the
// "Проверка" and "Пересылка" pages accept, and one of the three encryptions; every
// domain belongs to one entry alone; the servers a user reaches over the network are
// encrypted.
TEST(Providers, EveryEntryHoldsServersThePagesTakeAndEachDomainOnce)
{
    std::size_t count = 0;
    const MailProvider* providers = Providers(count);
    ASSERT_GE(count, 14u);
    std::map<std::string, std::string> owner;
    for (std::size_t i = 0; i < count; ++i) {
        const MailProvider& p = providers[i];
        SCOPED_TRACE(p.name);
        const std::string domains = p.domains;
        ASSERT_FALSE(domains.empty());
        EXPECT_EQ(domains.back(), ' ') << "each domain ends with a blank";
        for (std::size_t begin = 0, end; (end = domains.find(' ', begin)) != std::string::npos; begin = end + 1) {
            const std::string domain = domains.substr(begin, end - begin);
            EXPECT_FALSE(domain.empty());
            EXPECT_TRUE(owner.emplace(domain, p.name).second) << domain << " is " << owner[domain] << "'s too";
            if (domain[0] != '.') {
                EXPECT_EQ(FindProvider("someone@" + domain), &p) << domain;
            }
        }
        ASSERT_NE(p.smtp.host, nullptr);
        ASSERT_NE(p.imap.host, nullptr);
        for (const ProviderServer* server : {&p.pop3, &p.imap, &p.smtp}) {
            if (server->host == nullptr)
                continue;
            EXPECT_GT(server->port, 0);
            EXPECT_LE(server->port, 32767) << "the SMTP port's edit takes a signed 16-bit number";
            EXPECT_GE(server->security, 1u) << server->host;
            EXPECT_LE(server->security, 2u) << server->host;
        }
    }
}
