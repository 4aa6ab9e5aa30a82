// The service program: Quillbox without a desktop, which `quillbox --service` (and
// --check, --set-password) runs in its own place, so that no toolkit library is ever
// mapped into it. It serves the profile of the program that started it: the name its
// command line's first word gives (`quillbox` hands over its own), as a renamed copy of
// the tray program keeps a profile of its own.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <signal.h>
#include <unistd.h>

#include "app/TrayApp.h"  // PROFILE_COMPANY, ChooseProgramLanguage
#include "oauth/Account.h"
#include "oauth/SignInStore.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/MessageMemory.h"
#include "platform/ProgramRun.h"
#include "platform/SecretStore.h"
#include "platform/TextConverter.h"
#include "platform/Tls.h"
#include "platform/UserLanguage.h"
#include "platform/posix/FileProfile.h"
#include "platform/posix/PrivateFiles.h"
#include "settings/SettingsStore.h"
#include "shell/service/CheckOnce.h"
#include "shell/service/CommandLine.h"
#include "shell/service/EventLoop.h"
#include "shell/service/ExitCodes.h"
#include "shell/service/PasswordInput.h"
#include "shell/service/Service.h"
#include "shell/service/ServiceDesktop.h"
#include "shell/service/SetPassword.h"
#include "text/Texts.h"

namespace {

using namespace shell_service;

// One line to a stream in one write, whole: lines of several threads never mix.
void WriteLine(int fd, const std::string& text)
{
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::string line = text + "\n";
    for (std::size_t written = 0; written < line.size();) {
        const ssize_t put = ::write(fd, line.data() + written, line.size() - written);
        if (put <= 0)
            return;  // a log that cannot be written is no reason to stop
        written += static_cast<std::size_t>(put);
    }
}

void ToStandardError(const std::string& line) { WriteLine(STDERR_FILENO, line); }
void ToStandardOutput(const std::string& line) { WriteLine(STDOUT_FILENO, line); }

int RunService(const std::string& application, platform::FileProfile& profile, platform::SecretProtector& secrets,
               const CheckServices& check)
{
    // A log reader gone (a closed pipe) must not end the service.
    ::signal(SIGPIPE, SIG_IGN);
    // Before any thread: the checks' threads inherit the blocked signals.
    EventLoop loop({SIGHUP, SIGTERM, SIGINT});
    std::string why;
    if (!loop.Ready(why)) {
        ToStandardError(why);
        return EXIT_FAILED;
    }
    // One Quillbox a user, the tray program's or a service: never two checking the same mail.
    const std::unique_ptr<platform::InstanceLock> instance = platform::ClaimInstance(application);
    if (!instance) {
        ToStandardError(Text(TXT_ALREADY_RUNNING));
        return EXIT_RUNNING;
    }
    // A tray program started meanwhile has said that Quillbox runs and asks for the
    // settings, which a service has none of: the log says where it went.
    instance->ListenForSettingsRequests(
        [&loop] { loop.Post([] { ToStandardError(Text(TXT_SERVICE_TRAY_REFUSED)); }); });
    ServiceDesktop desktop;
    CService service(ServiceServices{platform::SystemClock(), platform::SystemFiles(), profile, secrets, desktop, check,
                                     loop, ToStandardError, profile.Path()});
    if (const int code = service.Start(); code != EXIT_DONE)
        return code;
    bool ended = true;
    loop.Run([&service](unsigned id) { service.OnTimer(id); },
             [&](int signal) {
                 if (signal == SIGHUP) {
                     service.Reload();
                     return;
                 }
                 ended = service.Stop();
                 loop.Quit(EXIT_DONE);
             });
    // A check that could not be stopped (a name lookup) holds only what it owns, but the
    // service's own objects are about to go: end without them.
    if (!ended)
        std::_Exit(EXIT_DONE);
    return EXIT_DONE;
}

}  // namespace

int main(int argc, char* argv[])
{
    const CommandLine line = ReadCommandLine(argc, argv);
    switch (line.asks) {
    case CommandLine::Help:
        std::fputs(SERVICE_USAGE, stdout);
        return EXIT_DONE;
    case CommandLine::Version:
        std::printf("quillbox %s\n", QUILLBOX_VERSION);
        return EXIT_DONE;
    case CommandLine::Refused:
        std::fprintf(stderr, "quillbox: %s (quillbox --help lists the options)\n", line.refusal.c_str());
        return EXIT_USAGE;
    default:
        break;
    }

    const std::string first = argc > 0 && argv[0][0] != '\0' ? platform::BaseNameOf(argv[0]) : "";
    const std::string application = first.empty() ? "quillbox" : first;
    platform::FileProfile profile(platform::UserProfilePath(PROFILE_COMPANY, application));
    ChooseProgramLanguage(profile, platform::UserLanguage());
    const std::unique_ptr<platform::SecretProtector> secrets =
        platform::OpenUserSecretProtector(PROFILE_COMPANY, application);
    CSettingsStore store(profile, *secrets, platform::SystemFiles());
    CheckServices check{platform::CreateTcpConnection, platform::CreateTlsConnectionOnDemand,
                        platform::CreateMessageMemory, &platform::SystemFiles(), &platform::SystemTextConverter()};
    // OAuth2 logins as the tray program has them: token commands, and the sign-ins it
    // keeps (signing in anew needs its browser; a kept sign-in refreshes here too). The
    // sign-ins' protector is their own: the checks' threads use it.
    check.runProgram = platform::CreateProgramRun;
    if (std::unique_ptr<platform::SecretProtector> tokens = platform::OpenUserSecretProtector(PROFILE_COMPANY, application))
        check.signIns = std::make_shared<COAuthAccounts>(
            std::make_shared<CSignInStore>(platform::SystemFiles(), std::move(tokens)));

    const PasswordSetting password{ReadPassword, ToStandardOutput, ToStandardError, profile.Path(),
                                   [&profile] { return profile.GetError(); }};
    switch (line.asks) {
    case CommandLine::Check:
        return CheckEveryMailboxOnce(store, check, platform::SystemClock(), platform::SystemFiles(), profile.Path(),
                                     ToStandardOutput);
    case CommandLine::SetPassword:
        return SetMailboxPassword(store, line.mailbox, password);
    case CommandLine::SetSmtpPassword:
        return SetSmtpPassword(store, password);
    default:
        return RunService(application, profile, *secrets, check);
    }
}
