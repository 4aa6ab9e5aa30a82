// The Linux desktop program: the real OS layer and the Qt toolkit under the application
// object. Its own options are --help and --version; Qt's own options still apply. With
// one of the service's options it becomes the service program instead, before the
// toolkit starts.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/TrayApp.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Listener.h"
#include "platform/MessageMemory.h"
#include "platform/ProgramRun.h"
#include "platform/Profile.h"
#include "platform/Random.h"
#include "platform/SecretStore.h"
#include "platform/Sockets.h"
#include "platform/StartAtLogin.h"
#include "platform/Tls.h"
#include "platform/UserLanguage.h"
#include "platform/posix/OwnFiles.h"
#include "platform/posix/ProcessLauncher.h"
#include "platform/posix/ProgramFiles.h"
#include "shell/qt/Artwork.h"
#include "shell/qt/CommandLine.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtTranslations.h"

namespace {

const char kUsage[] =
    "Usage: quillbox [--help | --version]\n"
    "Watches your POP3 mailboxes from the tray and tells of new mail; started without\n"
    "options, it shows its icon in the desktop's tray and is set up from the icon's menu.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Qt's standard options (-platform, -display, -style, ...) apply as well.\n"
    "Without a desktop: quillbox --service [--check], quillbox --set-password MAILBOX\n"
    "(quillbox --service --help tells more).\n";

// The service without a desktop is a program of its own among the program's helpers, so
// that no toolkit library is ever mapped in it: this process becomes it (keeping its id,
// streams and environment), under this program's name, which names the profile it serves.
// Returns only when it could not.
int BecomeServiceProgram(int argc, char* argv[])
{
    platform::OwnFile program;
    std::string why;
    if (platform::OpenOwnFile(platform::OwnFileFolder(platform::HELPER_FOLDER_FROM_PROGRAM), "quillbox-service",
                              program, why)) {
        std::vector<std::string> words{platform::DefaultApplicationName()};
        words.insert(words.end(), argv + 1, argv + argc);
        why = program.Path() + ": " + std::strerror(platform::ReplaceWithOwnProgram(program, words));
    }
    std::fprintf(stderr, "quillbox: the service program cannot be started: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Answered before the toolkit starts: a display is needed for nothing of this.
    const shell_qt::CommandLine line = shell_qt::ReadCommandLine(argc, argv);
    switch (line.asks) {
    case shell_qt::CommandLine::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case shell_qt::CommandLine::Version:
        std::printf("quillbox %s\n", QUILLBOX_VERSION);
        return 0;
    case shell_qt::CommandLine::Refused:
        std::fprintf(stderr, "quillbox: %s (quillbox --help lists the options)\n", line.refusal.c_str());
        return 2;
    case shell_qt::CommandLine::Service:
        return BecomeServiceProgram(argc, argv);
    case shell_qt::CommandLine::Run:
        break;
    }
    QApplication application(argc, argv);
    // The main window hides itself at once and the program lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(shell_qt::ArtworkIcon(128));
    QApplication::setDesktopFileName("quillbox");

    // The language first: every window, Qt's own dialogs among them, speaks it.
    const std::string applicationName = platform::DefaultApplicationName();
    if (ChooseProgramLanguage(*platform::OpenUserProfile(PROFILE_COMPANY, applicationName),
                              platform::UserLanguage()) == Language::Russian)
        shell_qt::InstallQtTranslations("ru");
    QApplication::setApplicationName(QString::fromStdString(applicationName));
    shell_qt::QtToolkit toolkit(applicationName);
    CTrayApp app(TrayAppServices{platform::SystemClock(), platform::SystemDesktop(), platform::SystemSockets(),
                                 platform::SystemFiles(), platform::CreateTcpConnection,
                                 platform::CreateTlsConnectionOnDemand, toolkit, platform::OpenUserProfile,
                                 platform::OpenUserSecretProtector, applicationName, platform::ClaimInstance,
                                 &platform::SystemStartAtLogin(), &platform::SystemTextConverter(),
                                 platform::CreateMessageMemory, platform::AskRunningInstanceForSettings,
                                 platform::CreateProgramRun, platform::CreateLoopbackListener, platform::RandomBytes});
    app.InitInstance();
    return 0;
}
