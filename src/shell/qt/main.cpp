// The Linux desktop program: the real OS layer and the Qt toolkit under the application
// object. The program takes no command line of its own (Qt's own options still apply).
#include <QApplication>

#include "app/TrayApp.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "platform/Sockets.h"
#include "platform/Tls.h"
#include "shell/qt/Artwork.h"
#include "shell/qt/QtToolkit.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The main window hides itself at once and the program lives on in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(shell_qt::ArtworkIcon(128));
    QApplication::setDesktopFileName("quillbox");

    const std::string applicationName = platform::DefaultApplicationName();
    QApplication::setApplicationName(QString::fromStdString(applicationName));
    shell_qt::QtToolkit toolkit(applicationName);
    CTrayApp app(TrayAppServices{platform::SystemClock(), platform::SystemDesktop(), platform::SystemSockets(),
                                 platform::SystemFiles(), platform::CreateTcpConnection,
                                 platform::CreateTlsConnection, toolkit, platform::OpenUserProfile,
                                 platform::OpenUserSecretProtector, applicationName});
    app.InitInstance();
    return 0;
}
