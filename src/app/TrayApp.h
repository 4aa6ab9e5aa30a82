#pragma once
// The application object: selects the per-user profile under the company name and
// runs the main window as a modal dialog; the program lives as long as that dialog.
#include <functional>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Instance.h"
#include "platform/Listener.h"
#include "platform/MessageMemory.h"
#include "platform/ProgramRun.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "platform/Sockets.h"
#include "platform/StartAtLogin.h"
#include "platform/TextConverter.h"
#include "platform/Tls.h"
#include "text/Language.h"
#include "ui/Toolkit.h"

struct TrayAppServices {
    platform::Clock& clock;
    platform::Desktop& desktop;
    platform::Sockets& sockets;
    platform::Files& files;
    platform::ConnectionFactory connect;
    platform::TlsFactory secure;
    ui::Toolkit& toolkit;
    // The per-user profile and password protection of an application under a company name.
    std::function<std::unique_ptr<platform::Profile>(const std::string& company, const std::string& application)>
        openProfile;
    std::function<std::unique_ptr<platform::SecretProtector>(const std::string& company,
                                                             const std::string& application)>
        openSecrets;
    // The program has no name of its own: the executable's base name stands for it.
    std::string applicationName;
    // The user's one running instance of the program: nullptr when another holds it.
    // Empty: no such test.
    std::function<std::unique_ptr<platform::InstanceLock>(const std::string& application)> claimInstance = nullptr;
    platform::StartAtLogin* startAtLogin = nullptr;  // as MainDlgServices has it
    const platform::TextConverter* text = nullptr;  // as CheckServices has it
    platform::MessageMemoryFactory messageMemory = nullptr;  // as CheckServices has it
    // Asks the running instance of application to bring its settings up, as a second start
    // does once it has said that one runs. Empty: no such request.
    std::function<bool(const std::string& application)> askRunningInstance = nullptr;
    // OAuth2 sign-ins: the runs of token commands, the loopback listener and the random
    // bytes of the program's own sign-in (its tokens kept in files, protected by a
    // protector of openSecrets). Empty: none of it.
    platform::ProgramRunFactory runProgram = nullptr;
    platform::ListenerFactory listen = nullptr;
    std::function<bool(std::size_t count, std::string& bytes)> random = nullptr;
};

constexpr const char* PROFILE_COMPANY = "Ferrowind";

// The program's language, chosen once as it starts, before its first window: the setting
// "language" of profile (the program's, under PROFILE_COMPANY), where automatic follows
// user, the user's own language. Sets it and gives it.
Language ChooseProgramLanguage(platform::Profile& profile, Language user);

class CTrayApp {
public:
    explicit CTrayApp(TrayAppServices services) : m_services(std::move(services)) {}

    // The whole run of the program; always false, so no message loop follows. A check that
    // could not be stopped at exit (a host name lookup that does not return) ends the
    // process at once instead of returning. While it runs, a later start's request brings
    // the settings sheet up as the tray menu does, or to the front where it shows already.
    bool InitInstance();

    // Every later profile read and write goes to Software\<company>\<application name>.
    void SetRegistryKey(const std::string& company);
    platform::Profile* GetProfile() const { return m_profile.get(); }

private:
    TrayAppServices m_services;
    std::unique_ptr<platform::Profile> m_profile;
    std::unique_ptr<platform::SecretProtector> m_secrets;
    std::unique_ptr<platform::InstanceLock> m_instance;
};
