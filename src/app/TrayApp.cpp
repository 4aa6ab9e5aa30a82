#include "app/TrayApp.h"

#include <cstdlib>
#include <memory>

#include "app/MainDlg.h"
#include "oauth/Account.h"
#include "settings/SettingsStore.h"
#include "text/Texts.h"
#include "ui/Window.h"

Language ChooseProgramLanguage(platform::Profile& profile, Language user)
{
    const Language language = LanguageOfSetting(ReadLanguageSetting(profile), user);
    SetProgramLanguage(language);
    return language;
}

void CTrayApp::SetRegistryKey(const std::string& company)
{
    m_profile = m_services.openProfile(company, m_services.applicationName);
    m_secrets = m_services.openSecrets(company, m_services.applicationName);
}

bool CTrayApp::InitInstance()
{
    // The three-dimensional look of the dialogs is the toolkit's own today.
    if (m_services.claimInstance) {
        m_instance = m_services.claimInstance(m_services.applicationName);
        if (!m_instance) {
            // The running one goes on (a second would check and forward the same mail
            // again), and shows where it is: its settings come up.
            m_services.toolkit.MessageBox(Text(TXT_ALREADY_RUNNING), "Quillbox",
                                          ui::MSGBOX_OK | ui::MSGBOX_ICONINFORMATION);
            if (m_services.askRunningInstance)
                m_services.askRunningInstance(m_services.applicationName);
            return false;
        }
    }
    SetRegistryKey(PROFILE_COMPANY);
    if (!m_profile || !m_secrets)
        return false;

    MainDlgServices services{m_services.clock, m_services.desktop, m_services.sockets, *m_profile, *m_secrets,
                             m_services.files, m_services.toolkit,
                             CheckServices{m_services.connect, m_services.secure, m_services.messageMemory, nullptr,
                                           m_services.text}};
    services.startAtLogin = m_services.startAtLogin;
    services.check.runProgram = m_services.runProgram;
    // The sign-ins' protector is their own: the checks' threads use it beside the sheet's.
    if (std::unique_ptr<platform::SecretProtector> tokens = m_services.openSecrets(PROFILE_COMPANY, m_services.applicationName))
        services.check.signIns =
            std::make_shared<COAuthAccounts>(std::make_shared<CSignInStore>(m_services.files, std::move(tokens)));
    platform::Desktop& desktop = m_services.desktop;
    services.signIn = SignInServices{m_services.listen, m_services.random,
                                     [&desktop](const std::string& address) {
                                         desktop.ShellOpen(address, platform::SHOW_NORMAL);
                                     },
                                     m_services.connect, m_services.secure};
    CMainDlg dlg(services);
    // A later start's request comes on the lock's thread and is answered on the UI thread,
    // while the main window runs.
    ui::Toolkit& toolkit = m_services.toolkit;
    const auto running = std::make_shared<CMainDlg*>(&dlg);
    if (m_instance)
        m_instance->ListenForSettingsRequests([&toolkit, running] {
            toolkit.PostToUiThread([&toolkit, running] {
                if (*running != nullptr && !toolkit.BringSheetToFront())
                    (*running)->OnTrayMenuCommand(ID_TRAYICON, ID_TRAY_SETTINGS);
            });
        });
    toolkit.DoModal(dlg, nullptr);
    if (m_instance)
        m_instance->ListenForSettingsRequests(nullptr);
    *running = nullptr;
    // The window is gone and the journal deleted; a check left running holds only what
    // it owns, but the program's own objects are about to go: end without them.
    if (dlg.ChecksLeftRunning())
        std::_Exit(0);
    return false;
}
