#pragma once
// The sheet's second page, "Пересылка": the SMTP server and the two forwarding modes,
// and below them the connection's encryption, the SMTP login, the server's certificate
// fingerprint, and how the login signs in (as on "Проверка"), then the buttons that fill
// in the SMTP server of a well-known provider by the login's address and try the
// connection as the page has it. Its check boxes enable the controls that their mode uses.
#include <cstdint>
#include <string>

#include "settings/ConnectionTester.h"
#include "settings/SettingBinding.h"
#include "settings/SignInChoice.h"
#include "settings/TrialButton.h"
#include "ui/ComboBox.h"
#include "ui/PropertySheet.h"

constexpr int IDD_SENDCFG = 140;
constexpr int IDC_SMTP_SERVER = 1003;
constexpr int IDC_SMTP_PORT = 1004;
constexpr int IDC_AUTO_FORWARD = 1006;
constexpr int IDC_FORWARD_TO = 1007;
constexpr int IDC_PAGER_TO = 1008;
constexpr int IDC_PAGER_FORWARD = 1009;
constexpr int IDC_PAGER_SUBJECT = 1015;
constexpr int IDC_SMTP_SECURITY = 1016;
constexpr int IDC_SMTP_USER = 1017;
constexpr int IDC_SMTP_PASS = 1018;
constexpr int IDC_SMTP_FINGERPRINT = 1019;
constexpr int IDC_SMTP_SIGN_IN = 1020;
constexpr int IDC_SMTP_SIGN_IN_NOW = 1021;
constexpr int IDC_SMTP_TOKEN_COMMAND = 1022;
constexpr int IDC_SMTP_CLIENT_ID = 1023;
constexpr int IDC_SMTP_CLIENT_SECRET = 1024;
constexpr int IDC_SMTP_AUTH_URL = 1025;
constexpr int IDC_SMTP_TOKEN_URL = 1026;
constexpr int IDC_SMTP_SCOPES = 1027;
constexpr int IDC_SMTP_FIND_SERVER = 1040;
constexpr int IDC_SMTP_TEST_CONNECTION = 1041;

class CSendcfgPage : public ui::CPropertyPage {
public:
    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // The page's controls, each with the setting it shows and the field between them.
    void Bind(CSettingBinding& b);
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnDestroy() override;

    void UpdateControls();
    void OnOptionClicked();  // check box 1006 or 1009
    // The user chose an encryption: a standard port follows it.
    void OnSecurityChanged();
    // "Войти…": the fields taken (a refused one stays focused) and handed to m_onSignIn.
    void OnSignInNow();
    // "Найти сервер…": the SMTP server, port and encryption of the provider of the address
    // in the login's edit; a message says why when there is none.
    void OnFindServer();
    // "Проверить соединение": the page's values taken (with their refusals), then tried.
    void OnTestConnection();

    // Where "Проверить соединение" tries the connection; none leaves it grey.
    void SetTester(ConnectionTester* tester) { m_trial.SetTester(tester); }

    std::string m_strSmtpServer;
    std::int16_t m_nSmtpPort = 0;
    int m_bAutoForward = 0;
    std::string m_strForwardTo;
    std::string m_strPagerSubject;
    int m_bPagerForward = 0;
    std::string m_strPagerTo;
    std::uint32_t m_nSmtpSecurity = 0;  // "securitySmtp": 0 none, 1 STARTTLS, 2 SSL/TLS
    std::string m_strSmtpUser;          // no login when empty
    std::string m_strSmtpPass;
    std::string m_strSmtpFingerprint;
    std::uint32_t m_nSignIn = 0;  // "signInSmtp": SIGN_IN_...
    std::string m_strTokenCommand;
    std::string m_strClientId;
    std::string m_strClientSecret;
    std::string m_strAuthUrl;
    std::string m_strTokenUrl;
    std::string m_strScopes;

    // What "Войти…" does; without it the button does nothing.
    SignInAction m_onSignIn;

private:
    ui::CComboBox m_security;
    ui::CComboBox m_signIn;
    CTrialButton m_trial{IDC_SMTP_TEST_CONNECTION};
};
