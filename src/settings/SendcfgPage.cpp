#include "settings/SendcfgPage.h"

#include "base/Format.h"
#include "settings/Providers.h"
#include "settings/SecurityChoice.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

void CSendcfgPage::Bind(CSettingBinding& b)
{
    b.Text(IDC_SMTP_SERVER, KEY_SERVER_SMTP, m_strSmtpServer);
    b.SignedPort(IDC_SMTP_PORT, KEY_PORT_SMTP, m_nSmtpPort);
    b.Check(IDC_AUTO_FORWARD, KEY_FORWARD, m_bAutoForward);
    b.Text(IDC_FORWARD_TO, KEY_FORWARD_ADDRESS, m_strForwardTo);
    b.Text(IDC_PAGER_SUBJECT, KEY_PAGER_ID, m_strPagerSubject);
    b.Check(IDC_PAGER_FORWARD, KEY_PAGER, m_bPagerForward);
    b.Text(IDC_PAGER_TO, KEY_PAGER_ADDRESS, m_strPagerTo);
    b.Choice(IDC_SMTP_SECURITY, KEY_SECURITY_SMTP, m_nSmtpSecurity);
    b.Text(IDC_SMTP_USER, KEY_USER_SMTP, m_strSmtpUser);
    b.Text(IDC_SMTP_PASS, KEY_PASS_SMTP, m_strSmtpPass);
    b.Text(IDC_SMTP_FINGERPRINT, KEY_FINGERPRINT_SMTP, m_strSmtpFingerprint);
    b.Choice(IDC_SMTP_SIGN_IN, KEY_SIGN_IN_SMTP, m_nSignIn);
    b.Text(IDC_SMTP_TOKEN_COMMAND, KEY_TOKEN_COMMAND_SMTP, m_strTokenCommand);
    b.Text(IDC_SMTP_CLIENT_ID, KEY_CLIENT_ID_SMTP, m_strClientId);
    b.Text(IDC_SMTP_CLIENT_SECRET, KEY_CLIENT_SECRET_SMTP, m_strClientSecret);
    b.Text(IDC_SMTP_AUTH_URL, KEY_AUTH_URL_SMTP, m_strAuthUrl);
    b.Text(IDC_SMTP_TOKEN_URL, KEY_TOKEN_URL_SMTP, m_strTokenUrl);
    b.Text(IDC_SMTP_SCOPES, KEY_SCOPES_SMTP, m_strScopes);
}

void CSendcfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    CControlExchange controls(dx);
    Bind(controls);
}

bool CSendcfgPage::OnInitDialog()
{
    // The items first, so that filling the controls finds the one to select.
    if (m_pWnd != nullptr) {
        m_security.Attach(m_pWnd->GetComboBox(IDC_SMTP_SECURITY));
        m_signIn.Attach(m_pWnd->GetComboBox(IDC_SMTP_SIGN_IN));
    }
    AddSecurityItems(m_security);
    AddSignInItems(m_signIn);
    ui::CPropertyPage::OnInitDialog();
    UpdateControls();
    return true;
}

bool CSendcfgPage::OnCommand(int id, int notifyCode)
{
    if ((id == IDC_AUTO_FORWARD || id == IDC_PAGER_FORWARD) && notifyCode == ui::BUTTON_CLICKED) {
        OnOptionClicked();
        return true;
    }
    if (id == IDC_SMTP_SECURITY && notifyCode == ui::COMBO_SELCHANGE) {
        OnSecurityChanged();
        return true;
    }
    if (id == IDC_SMTP_SIGN_IN && notifyCode == ui::COMBO_SELCHANGE) {
        UpdateControls();
        return true;
    }
    if (id == IDC_SMTP_SIGN_IN_NOW && notifyCode == ui::BUTTON_CLICKED) {
        OnSignInNow();
        return true;
    }
    if (id == IDC_SMTP_FIND_SERVER && notifyCode == ui::BUTTON_CLICKED) {
        OnFindServer();
        return true;
    }
    if (id == IDC_SMTP_TEST_CONNECTION && notifyCode == ui::BUTTON_CLICKED) {
        OnTestConnection();
        return true;
    }
    return false;
}

void CSendcfgPage::OnDestroy()
{
    m_security.Attach(nullptr);
    m_signIn.Attach(nullptr);
    m_trial.Forget();
}

void CSendcfgPage::OnSignInNow()
{
    if (!UpdateData(true) || !m_onSignIn)
        return;
    SignInAsked asked;
    asked.smtp = true;
    asked.user = m_strSmtpUser;
    asked.way = m_nSignIn;
    asked.clientId = m_strClientId;
    asked.clientSecret = m_strClientSecret;
    asked.authUrl = m_strAuthUrl;
    asked.tokenUrl = m_strTokenUrl;
    asked.scopes = m_strScopes;
    m_onSignIn(asked);
}

void CSendcfgPage::OnFindServer()
{
    if (m_pWnd == nullptr)
        return;
    const std::string user = m_pWnd->GetItemText(IDC_SMTP_USER);
    const MailProvider* provider = FindProvider(user);
    if (provider == nullptr) {
        m_pWnd->MessageBox(NothingFoundText(user, nullptr), Text(TXT_FIND_SERVER_CAPTION),
                           ui::MSGBOX_ICONINFORMATION);
        m_pWnd->SetFocusItem(IDC_SMTP_USER);
        return;
    }
    m_pWnd->SetItemText(IDC_SMTP_SERVER, provider->smtp.host);
    m_pWnd->SetItemText(IDC_SMTP_PORT, StrFormat("%u", static_cast<unsigned>(provider->smtp.port)));
    m_security.SetCurSel(static_cast<int>(provider->smtp.security));
}

void CSendcfgPage::OnTestConnection()
{
    if (m_pWnd == nullptr || !m_trial.CanTry() || !UpdateData(true))
        return;
    if (m_strSmtpServer.find_first_not_of(" \t") == std::string::npos) {
        m_pWnd->MessageBox(Text(TXT_TRIAL_NO_SMTP_SERVER), std::string(), ui::MSGBOX_ICONWARNING);
        m_pWnd->SetFocusItem(IDC_SMTP_SERVER);
        m_pWnd->SelectItemText(IDC_SMTP_SERVER);
        return;
    }
    MailSettings tried;
    CSettingsExchange fields(tried, CSettingsExchange::Direction::FromPages);
    Bind(fields);
    m_trial.Try(*m_pWnd, tried, TrialTarget::Smtp);
}

void CSendcfgPage::OnSecurityChanged()
{
    // A negative index means no item is selected, as with a stored value outside the list; the
    // port then stays.
    const int choice = m_security.GetCurSel();
    if (m_pWnd == nullptr || choice < 0)
        return;
    const std::string port = m_pWnd->GetItemText(IDC_SMTP_PORT);
    const std::string followed = PortForSecurity(MailProtocol::Smtp, static_cast<std::uint32_t>(choice), port);
    // For choice 2, a port text of 25 or 587 becomes 465, while 2525 comes back unchanged and is
    // not written again.
    if (followed != port)
        m_pWnd->SetItemText(IDC_SMTP_PORT, followed);
}

void CSendcfgPage::OnOptionClicked()
{
    // A refused value stops the exchange at its control; the flags after it keep their
    // earlier values, and the controls follow those.
    UpdateData(true);
    UpdateControls();
}

void CSendcfgPage::UpdateControls()
{
    if (m_pWnd == nullptr)
        return;
    const bool smtp = m_bAutoForward != 0 || m_bPagerForward != 0;
    // The whole SMTP connection: server, port, encryption, login and fingerprint, and of
    // the sign-in what its way uses.
    for (int id : {IDC_SMTP_SERVER, IDC_SMTP_PORT, IDC_SMTP_SECURITY, IDC_SMTP_USER, IDC_SMTP_FINGERPRINT,
                   IDC_SMTP_SIGN_IN})
        m_pWnd->EnableItem(id, smtp);
    const int choice = m_signIn.GetCurSel();
    const SignInControls uses = ControlsFor(choice < 0 ? SIGN_IN_PASSWORD : static_cast<std::uint32_t>(choice));
    m_pWnd->EnableItem(IDC_SMTP_PASS, smtp && uses.password);
    m_pWnd->EnableItem(IDC_SMTP_TOKEN_COMMAND, smtp && uses.command);
    m_pWnd->EnableItem(IDC_SMTP_CLIENT_ID, smtp && uses.clientId);
    m_pWnd->EnableItem(IDC_SMTP_CLIENT_SECRET, smtp && uses.clientSecret);
    for (const int id : {IDC_SMTP_AUTH_URL, IDC_SMTP_TOKEN_URL, IDC_SMTP_SCOPES})
        m_pWnd->EnableItem(id, smtp && uses.endpoints);
    m_pWnd->EnableItem(IDC_SMTP_SIGN_IN_NOW, smtp && uses.signInNow);
    m_pWnd->EnableItem(IDC_SMTP_FIND_SERVER, smtp);
    m_trial.Show(*m_pWnd, smtp);

    m_pWnd->EnableItem(IDC_FORWARD_TO, m_bAutoForward != 0);
    if (m_bAutoForward != 0)
        m_pWnd->SetFocusItem(IDC_FORWARD_TO);

    m_pWnd->EnableItem(IDC_PAGER_TO, m_bPagerForward != 0);
    m_pWnd->EnableItem(IDC_PAGER_SUBJECT, m_bPagerForward != 0);
    if (m_bPagerForward != 0)
        m_pWnd->SetFocusItem(IDC_PAGER_TO);
}
