#include "settings/SecurityChoice.h"

#include <array>

#include "base/Format.h"
#include "text/Texts.h"

namespace {

constexpr std::uint32_t kChoices = 3;

// The port a mode uses, and the other modes' standard ports that give way to it.
struct PortRule {
    int port;
    std::array<int, 2> replaced;  // 0: no port
};

PortRule RuleFor(MailProtocol protocol, std::uint32_t security)
{
    if (protocol == MailProtocol::Pop3)
        return security == 2 ? PortRule{995, {110, 0}} : PortRule{110, {995, 0}};
    switch (security) {
    case 2: return {465, {25, 587}};
    case 1: return {587, {465, 0}};  // submission: where STARTTLS with a login is at home
    default: return {25, {465, 0}};
    }
}

// The port the text holds: digits with blanks around them; -1 for anything else.
int PortNumber(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    if (begin == std::string::npos || end - begin >= 6)
        return -1;
    int value = 0;
    for (std::size_t i = begin; i <= end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

void AddSecurityItems(ui::CComboBox& combo)
{
    combo.AddString(Text(TXT_SECURITY_NONE));
    combo.AddString("STARTTLS");
    combo.AddString("SSL/TLS");
}

std::string PortForSecurity(MailProtocol protocol, std::uint32_t security, const std::string& portText)
{
    if (security >= kChoices)
        return portText;
    const PortRule rule = RuleFor(protocol, security);
    const int port = PortNumber(portText);
    for (int replaced : rule.replaced)
        if (replaced != 0 && port == replaced)
            return StrFormat("%d", rule.port);
    return portText;
}
