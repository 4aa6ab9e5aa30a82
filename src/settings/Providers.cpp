#include "settings/Providers.h"

#include <iterator>

#include "base/Format.h"
#include "text/Texts.h"

namespace {

constexpr std::uint32_t kStartTls = 1;
constexpr std::uint32_t kTls = 2;
constexpr ProviderServer kNone{nullptr, 0, 0};

// Each entry as its provider's help page gives it (the page named above it). A domain
// that begins with a dot stands for every domain below it (a tenant's own name in front).
const MailProvider kProviders[] = {
    // support.google.com/mail/answer/7104828 (POP), /answer/7126229 (IMAP, SMTP)
    {"Gmail", "gmail.com googlemail.com ",
     {"pop.gmail.com", 995, kTls}, {"imap.gmail.com", 993, kTls}, {"smtp.gmail.com", 465, kTls}},
    // support.microsoft.com: "POP, IMAP, and SMTP settings for Outlook.com"
    {"Outlook.com", "outlook.com hotmail.com live.com msn.com outlook.de hotmail.de hotmail.co.uk hotmail.fr live.ru ",
     {"outlook.office365.com", 995, kTls}, {"outlook.office365.com", 993, kTls},
     {"smtp-mail.outlook.com", 587, kStartTls}},
    // support.microsoft.com: "POP, IMAP, and SMTP settings" (Microsoft 365 work accounts)
    {"Microsoft 365", ".onmicrosoft.com ",
     {"outlook.office365.com", 995, kTls}, {"outlook.office365.com", 993, kTls},
     {"smtp.office365.com", 587, kStartTls}},
    // yandex.ru/support/mail/mail-clients/others.html
    {"Yandex Mail", "yandex.ru yandex.com ya.ru yandex.by yandex.kz yandex.ua yandex.com.tr narod.ru ",
     {"pop.yandex.ru", 995, kTls}, {"imap.yandex.ru", 993, kTls}, {"smtp.yandex.ru", 465, kTls}},
    // help.mail.ru/mail/mailer/popsmtp
    {"Mail.ru", "mail.ru inbox.ru list.ru bk.ru internet.ru xmail.ru ",
     {"pop.mail.ru", 995, kTls}, {"imap.mail.ru", 993, kTls}, {"smtp.mail.ru", 465, kTls}},
    // help.rambler.ru/mail/mail-pochtovye-klienty/
    {"Rambler Mail", "rambler.ru lenta.ru autorambler.ru myrambler.ru ro.ru rambler.ua ",
     {"pop.rambler.ru", 995, kTls}, {"imap.rambler.ru", 993, kTls}, {"smtp.rambler.ru", 465, kTls}},
    // support.apple.com/102525: iCloud Mail has no POP3
    {"iCloud", "icloud.com me.com mac.com ",
     kNone, {"imap.mail.me.com", 993, kTls}, {"smtp.mail.me.com", 587, kStartTls}},
    // hilfe.gmx.net/pop-imap/pop3/serverdaten.html
    {"GMX", "gmx.de gmx.net gmx.at gmx.ch ",
     {"pop.gmx.net", 995, kTls}, {"imap.gmx.net", 993, kTls}, {"mail.gmx.net", 587, kStartTls}},
    // support.gmx.com/pop-imap/pop3/serversettings.html
    {"GMX", "gmx.com gmx.us gmx.co.uk gmx.fr gmx.es ",
     {"pop.gmx.com", 995, kTls}, {"imap.gmx.com", 993, kTls}, {"mail.gmx.com", 587, kStartTls}},
    // hilfe.web.de/pop-imap/pop3/serverdaten.html
    {"WEB.DE", "web.de ",
     {"pop3.web.de", 995, kTls}, {"imap.web.de", 993, kTls}, {"smtp.web.de", 587, kStartTls}},
    // telekom.de/hilfe: "Posteingangsserver und Postausgangsserver"
    {"Telekom Mail", "t-online.de magenta.de ",
     {"securepop.t-online.de", 995, kTls}, {"secureimap.t-online.de", 993, kTls},
     {"securesmtp.t-online.de", 465, kTls}},
    // fastmail.help/hc/en-us/articles/1500000278342
    {"Fastmail", "fastmail.com fastmail.fm ",
     {"pop.fastmail.com", 995, kTls}, {"imap.fastmail.com", 993, kTls}, {"smtp.fastmail.com", 465, kTls}},
    // help.yahoo.com/kb/SLN4075.html
    {"Yahoo Mail", "yahoo.com ymail.com rocketmail.com yahoo.co.uk yahoo.de yahoo.fr ",
     {"pop.mail.yahoo.com", 995, kTls}, {"imap.mail.yahoo.com", 993, kTls}, {"smtp.mail.yahoo.com", 465, kTls}},
    // help.aol.com: "Use other email applications to send and receive AOL Mail"
    {"AOL Mail", "aol.com aim.com ",
     {"pop.aol.com", 995, kTls}, {"imap.aol.com", 993, kTls}, {"smtp.aol.com", 465, kTls}},
    // zoho.com/mail/help/pop-access.html and /imap-access.html
    {"Zoho Mail", "zoho.com zohomail.com ",
     {"pop.zoho.com", 995, kTls}, {"imap.zoho.com", 993, kTls}, {"smtp.zoho.com", 465, kTls}},
    {"Zoho Mail", "zoho.eu zohomail.eu ",
     {"pop.zoho.eu", 995, kTls}, {"imap.zoho.eu", 993, kTls}, {"smtp.zoho.eu", 465, kTls}},
    // kb.mailbox.org: "Mail client settings"
    {"mailbox.org", "mailbox.org ",
     {"pop3.mailbox.org", 995, kTls}, {"imap.mailbox.org", 993, kTls}, {"smtp.mailbox.org", 465, kTls}},
    // posteo.de/en/help: "How do I set up Posteo in an email client?"
    {"Posteo", "posteo.de posteo.net ",
     {"posteo.de", 995, kTls}, {"posteo.de", 993, kTls}, {"posteo.de", 465, kTls}},
    // proton.me/support/protonmail-bridge-clients: Proton Mail Bridge on this machine
    // (its default ports; no POP3), with a certificate of its own that a fingerprint trusts.
    {"Proton Mail Bridge", "proton.me protonmail.com protonmail.ch pm.me ",
     kNone, {"127.0.0.1", 1143, kStartTls}, {"127.0.0.1", 1025, kStartTls}},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether domain is one of the blank-ended list, or below one that begins with a dot.
bool Lists(const char* domains, const std::string& domain)
{
    const std::string list = domains;
    for (std::size_t begin = 0, end; (end = list.find(' ', begin)) != std::string::npos; begin = end + 1) {
        const std::string entry = list.substr(begin, end - begin);
        if (entry == domain)
            return true;
        if (entry[0] == '.' && domain.size() > entry.size() &&
            domain.compare(domain.size() - entry.size(), entry.size(), entry) == 0)
            return true;
    }
    return false;
}

}  // namespace

std::string AddressDomain(const std::string& address)
{
    const std::size_t first = address.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const std::string trimmed = address.substr(first, address.find_last_not_of(" \t") - first + 1);
    const std::size_t at = trimmed.rfind('@');
    if (at == 0 || at == std::string::npos || at + 1 == trimmed.size())
        return {};
    std::string domain;
    for (std::size_t i = at + 1; i < trimmed.size(); ++i) {
        const char c = Lower(trimmed[i]);
        if (c == ' ' || c == '\t')
            return {};
        domain += c;
    }
    return domain;
}

const MailProvider* FindProvider(const std::string& address)
{
    const std::string domain = AddressDomain(address);
    if (domain.empty())
        return nullptr;
    for (const MailProvider& provider : kProviders)
        if (Lists(provider.domains, domain))
            return &provider;
    return nullptr;
}

std::string NothingFoundText(const std::string& address, const MailProvider* provider)
{
    if (provider != nullptr)
        return StrFormat(Text(TXT_FIND_SERVER_NO_POP3).c_str(), provider->name);
    const std::string domain = AddressDomain(address);
    return domain.empty() ? Text(TXT_FIND_SERVER_NO_ADDRESS)
                          : StrFormat(Text(TXT_FIND_SERVER_UNKNOWN).c_str(), domain.c_str());
}

const MailProvider* Providers(std::size_t& count)
{
    count = std::size(kProviders);
    return kProviders;
}
