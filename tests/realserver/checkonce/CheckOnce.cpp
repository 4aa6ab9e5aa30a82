// One check of a mailbox by unique ids with forwarding on, as the program runs it, in a
// process of its own that a test can kill at any moment:
//   quillbox_check_once POP_HOST POP_PORT USER PASS SMTP_HOST SMTP_PORT FORWARD_TO
// The seen messages are kept where the program keeps them (the user's state folder).
// Exits 0 when the check logged in and ran to its end, 1 otherwise, 2 on wrong use.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "check/MailboxCheck.h"
#include "journal/Journal.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Files.h"
#include "platform/Tls.h"

int main(int argc, char* argv[])
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s POP_HOST POP_PORT USER PASS SMTP_HOST SMTP_PORT FORWARD_TO\n", argv[0]);
        return 2;
    }
    MailSettings settings;
    settings.m_strServer = argv[1];
    settings.m_nPortPOP = static_cast<std::uint32_t>(std::atoi(argv[2]));
    settings.m_strUser = argv[3];
    settings.m_strPass = argv[4];
    settings.m_strServerSmtp = argv[5];
    settings.m_nPortSmtp = static_cast<std::uint16_t>(std::atoi(argv[6]));
    settings.m_bForward = 1;
    settings.m_strForwardAddress = argv[7];
    settings.m_bUidl = 1;

    auto journal = std::make_shared<CJournal>(platform::SystemClock(), platform::SystemFiles());  // closed
    CheckServices services{platform::CreateTcpConnection, platform::CreateTlsConnection};
    services.files = &platform::SystemFiles();
    const CheckResult result = CMailboxCheck(settings, MailboxState{}, journal, services).Run(nullptr);
    std::printf("outcome %d count %d arrived %d\n", static_cast<int>(result.outcome), result.count, result.arrived);
    return result.outcome >= CheckOutcome::Empty ? 0 : 1;
}
