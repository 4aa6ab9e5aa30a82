// The Windows program: the real OS layer and this toolkit under the application object.
#include <windows.h>
#include <commctrl.h>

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
#include "shell/win32/Win32Toolkit.h"

// Sets up the parts in the order they depend on each other, then hands over to the application
// object. There is no message loop here: when InitInstance returns, the program ends.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Registers the common control classes, such as the list view; a dialog whose template names
    // an unregistered class cannot be created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);

    // The same name opens the profile for the language choice and is given to the toolkit and the
    // application.
    const std::string applicationName = platform::DefaultApplicationName();
    // The language first, before any window.
    ChooseProgramLanguage(*platform::OpenUserProfile(PROFILE_COMPANY, applicationName), platform::UserLanguage());
    // Declared before the application that uses it, so it is destroyed after it.
    shell_win32::Win32Toolkit toolkit(instance, applicationName);
    CTrayApp app(TrayAppServices{platform::SystemClock(), platform::SystemDesktop(), platform::SystemSockets(),
                                 platform::SystemFiles(), platform::CreateTcpConnection,
                                 platform::CreateTlsConnection, toolkit, platform::OpenUserProfile,
                                 platform::OpenUserSecretProtector, applicationName, platform::ClaimInstance,
                                 &platform::SystemStartAtLogin(), &platform::SystemTextConverter(),
                                 platform::CreateMessageMemory, platform::AskRunningInstanceForSettings,
                                 platform::CreateProgramRun, platform::CreateLoopbackListener, platform::RandomBytes});
    app.InitInstance();
    // The exit code is 0 however InitInstance ended.
    return 0;
}
