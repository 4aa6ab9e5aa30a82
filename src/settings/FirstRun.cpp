#include "settings/FirstRun.h"

#include <string>

#include "base/Format.h"
#include "settings/SecurityChoice.h"

namespace {

constexpr std::uint32_t kTls = 2;  // SSL/TLS

// The port that follows the choice of SSL/TLS, as on the pages: a standard one moves.
template <typename Port>
Port FollowedPort(MailProtocol protocol, Port port)
{
    const std::string followed = PortForSecurity(protocol, kTls, StrFormat("%u", static_cast<unsigned>(port)));
    return static_cast<Port>(std::stoul(followed));
}

}  // namespace

bool IsFirstRun(const MailSettings& settings) { return settings.m_strServer.empty(); }

void ApplyFirstRunChoices(MailSettings& settings)
{
    settings.m_bUidl = 1;
    settings.m_nSecurityPOP = kTls;
    settings.m_nPortPOP = FollowedPort(MailProtocol::Pop3, settings.m_nPortPOP);
    settings.m_bNotify = 1;
    if (settings.m_strServerSmtp.empty()) {
        settings.m_nSecuritySmtp = kTls;
        settings.m_nPortSmtp = FollowedPort(MailProtocol::Smtp, settings.m_nPortSmtp);
    }
}
