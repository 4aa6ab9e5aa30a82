#pragma once
// The sheet's first page, "Проверка": POP3 server, login, check interval and port, and
// below them the connection's encryption, the server's certificate fingerprint, whether
// new mail is told by the messages' unique ids, and how the login signs in: with the
// password, or with OAuth2 (a token command, or the program's own sign-in with a
// provider, which "Войти…" makes); last, the buttons that fill in the server of a
// well-known provider by the user's address and try the connection as the page has it.
#include <cstdint>
#include <string>

#include "settings/ConnectionTester.h"
#include "settings/Providers.h"
#include "settings/SettingBinding.h"
#include "settings/SignInChoice.h"
#include "settings/TrialButton.h"
#include "ui/ComboBox.h"
#include "ui/PropertySheet.h"

constexpr int IDD_CONNCFG = 137;
constexpr int IDC_POP_SERVER = 1000;
constexpr int IDC_POP_USER = 1001;
constexpr int IDC_POP_PASS = 1002;
constexpr int IDC_INTERVAL = 1014;
constexpr int IDC_POP_PORT = 1016;
constexpr int IDC_POP_SECURITY = 1017;
constexpr int IDC_POP_FINGERPRINT = 1018;
constexpr int IDC_POP_UIDL = 1019;
constexpr int IDC_POP_PLAIN_WARNING = 1020;  // beside the encryption choice
constexpr int IDC_POP_SIGN_IN = 1021;
constexpr int IDC_POP_SIGN_IN_NOW = 1022;
constexpr int IDC_POP_TOKEN_COMMAND = 1023;
constexpr int IDC_POP_CLIENT_ID = 1024;
constexpr int IDC_POP_CLIENT_SECRET = 1025;
constexpr int IDC_POP_AUTH_URL = 1026;
constexpr int IDC_POP_TOKEN_URL = 1030;
constexpr int IDC_POP_SCOPES = 1031;
constexpr int IDC_POP_FIND_SERVER = 1040;
constexpr int IDC_POP_TEST_CONNECTION = 1041;

// The warning beside "Шифрование:" while "Нет" is chosen for a server that is not this
// machine's loopback: the password would cross the network as it is typed.
std::string PlainPasswordWarning();

class CConncfgPage : public ui::CPropertyPage {
public:
    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // The page's controls, each with the setting it shows and the field between them.
    void Bind(CSettingBinding& b);
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnDestroy() override;

    // The user chose an encryption: a standard port follows it, and the warning.
    void OnSecurityChanged();
    // Shows the warning beside the choice, or nothing, by the choice and the server.
    void UpdatePlainWarning();
    // Enables the sign-in's controls that the chosen way uses.
    void UpdateSignInControls();
    // "Войти…": the fields taken (a refused one stays focused) and handed to m_onSignIn.
    void OnSignInNow();
    // "Найти сервер…": the server, port and encryption of the provider of the address in
    // the user's edit; a message says why when there is none.
    void OnFindServer();
    // "Проверить соединение": the page's values taken (with their refusals), then tried.
    void OnTestConnection();

    // Where "Проверить соединение" tries the connection; none leaves it grey.
    void SetTester(ConnectionTester* tester) { m_trial.SetTester(tester); }

    std::string m_strPopServer;
    std::string m_strPopUser;
    std::string m_strPopPass;
    std::uint32_t m_nInterval = 0;  // seconds
    std::uint32_t m_nPopPort = 0;
    std::uint32_t m_nPopSecurity = 0;  // "securityPOP": 0 none, 1 STLS, 2 SSL/TLS
    std::string m_strPopFingerprint;
    int m_bPopUidl = 0;  // "uidl": new mail told by the messages' unique ids
    std::uint32_t m_nSignIn = 0;  // "signInPOP": SIGN_IN_...
    std::string m_strTokenCommand;
    std::string m_strClientId;
    std::string m_strClientSecret;
    std::string m_strAuthUrl;
    std::string m_strTokenUrl;
    std::string m_strScopes;

    // What "Войти…" does; without it the button does nothing.
    SignInAction m_onSignIn;

protected:
    // Whether the server's edit names one; if not, says so with the edit focused.
    bool HasServer();

private:
    ui::CComboBox m_security;
    ui::CComboBox m_signIn;
    CTrialButton m_trial{IDC_POP_TEST_CONNECTION};
};
