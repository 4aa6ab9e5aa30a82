#include "settings/ConncfgPage.h"

#include "base/Format.h"
#include "base/Loopback.h"
#include "settings/SecurityChoice.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

std::string PlainPasswordWarning() { return Text(TXT_CONNCFG_PLAIN_PASSWORD); }

void CConncfgPage::Bind(CSettingBinding& b)
{
    b.Text(IDC_POP_SERVER, KEY_SERVER, m_strPopServer);
    b.Text(IDC_POP_USER, KEY_USER, m_strPopUser);
    b.Text(IDC_POP_PASS, KEY_PASS, m_strPopPass);
    b.Seconds(IDC_INTERVAL, KEY_TIMEOUT, m_nInterval);
    b.Number(IDC_POP_PORT, KEY_PORT_POP, m_nPopPort);
    b.Choice(IDC_POP_SECURITY, KEY_SECURITY_POP, m_nPopSecurity);
    b.Text(IDC_POP_FINGERPRINT, KEY_FINGERPRINT_POP, m_strPopFingerprint);
    b.Check(IDC_POP_UIDL, KEY_UIDL, m_bPopUidl);
    b.Choice(IDC_POP_SIGN_IN, KEY_SIGN_IN_POP, m_nSignIn);
    b.Text(IDC_POP_TOKEN_COMMAND, KEY_TOKEN_COMMAND_POP, m_strTokenCommand);
    b.Text(IDC_POP_CLIENT_ID, KEY_CLIENT_ID_POP, m_strClientId);
    b.Text(IDC_POP_CLIENT_SECRET, KEY_CLIENT_SECRET_POP, m_strClientSecret);
    b.Text(IDC_POP_AUTH_URL, KEY_AUTH_URL_POP, m_strAuthUrl);
    b.Text(IDC_POP_TOKEN_URL, KEY_TOKEN_URL_POP, m_strTokenUrl);
    b.Text(IDC_POP_SCOPES, KEY_SCOPES_POP, m_strScopes);
}

void CConncfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    CControlExchange controls(dx);
    Bind(controls);
}

bool CConncfgPage::OnInitDialog()
{
    // The items first, so that filling the controls finds the one to select.
    if (m_pWnd != nullptr) {
        m_security.Attach(m_pWnd->GetComboBox(IDC_POP_SECURITY));
        m_signIn.Attach(m_pWnd->GetComboBox(IDC_POP_SIGN_IN));
    }
    AddSecurityItems(m_security);
    AddSignInItems(m_signIn);
    const bool result = ui::CPropertyPage::OnInitDialog();
    UpdatePlainWarning();
    UpdateSignInControls();
    if (m_pWnd != nullptr)
        m_trial.Show(*m_pWnd);
    return result;
}

bool CConncfgPage::OnCommand(int id, int notifyCode)
{
    if (id == IDC_POP_SECURITY && notifyCode == ui::COMBO_SELCHANGE) {
        OnSecurityChanged();
        return true;
    }
    if (id == IDC_POP_SERVER && notifyCode == ui::EDIT_CHANGE) {
        UpdatePlainWarning();
        return true;
    }
    if (id == IDC_POP_SIGN_IN && notifyCode == ui::COMBO_SELCHANGE) {
        UpdateSignInControls();
        return true;
    }
    if (id == IDC_POP_SIGN_IN_NOW && notifyCode == ui::BUTTON_CLICKED) {
        OnSignInNow();
        return true;
    }
    if (notifyCode == ui::BUTTON_CLICKED && id == IDC_POP_FIND_SERVER) {
        OnFindServer();
        return true;
    }
    if (notifyCode == ui::BUTTON_CLICKED && id == IDC_POP_TEST_CONNECTION) {
        OnTestConnection();
        return true;
    }
    return false;
}

void CConncfgPage::OnDestroy()
{
    m_security.Attach(nullptr);
    m_signIn.Attach(nullptr);
    m_trial.Forget();
}

void CConncfgPage::UpdateSignInControls()
{
    if (m_pWnd == nullptr)
        return;
    const int choice = m_signIn.GetCurSel();
    const SignInControls uses = ControlsFor(choice < 0 ? SIGN_IN_PASSWORD : static_cast<std::uint32_t>(choice));
    m_pWnd->EnableItem(IDC_POP_PASS, uses.password);
    m_pWnd->EnableItem(IDC_POP_TOKEN_COMMAND, uses.command);
    m_pWnd->EnableItem(IDC_POP_CLIENT_ID, uses.clientId);
    m_pWnd->EnableItem(IDC_POP_CLIENT_SECRET, uses.clientSecret);
    for (const int id : {IDC_POP_AUTH_URL, IDC_POP_TOKEN_URL, IDC_POP_SCOPES})
        m_pWnd->EnableItem(id, uses.endpoints);
    m_pWnd->EnableItem(IDC_POP_SIGN_IN_NOW, uses.signInNow);
}

void CConncfgPage::OnSignInNow()
{
    if (!UpdateData(true) || !m_onSignIn)
        return;
    SignInAsked asked;
    asked.user = m_strPopUser;
    asked.way = m_nSignIn;
    asked.clientId = m_strClientId;
    asked.clientSecret = m_strClientSecret;
    asked.authUrl = m_strAuthUrl;
    asked.tokenUrl = m_strTokenUrl;
    asked.scopes = m_strScopes;
    m_onSignIn(asked);
}

void CConncfgPage::OnFindServer()
{
    if (m_pWnd == nullptr)
        return;
    const std::string user = m_pWnd->GetItemText(IDC_POP_USER);
    const MailProvider* provider = FindProvider(user);
    const ProviderServer* server = provider != nullptr && provider->pop3.host != nullptr ? &provider->pop3 : nullptr;
    if (server == nullptr) {
        m_pWnd->MessageBox(NothingFoundText(user, provider), Text(TXT_FIND_SERVER_CAPTION),
                           ui::MSGBOX_ICONINFORMATION);
        m_pWnd->SetFocusItem(IDC_POP_USER);
        return;
    }
    m_pWnd->SetItemText(IDC_POP_SERVER, server->host);
    m_pWnd->SetItemText(IDC_POP_PORT, StrFormat("%u", static_cast<unsigned>(server->port)));
    m_security.SetCurSel(static_cast<int>(server->security));
    UpdatePlainWarning();
}

bool CConncfgPage::HasServer()
{
    if (m_strPopServer.find_first_not_of(" \t") != std::string::npos)
        return true;
    // Refused as a value the exchange refuses: the message, then the edit focused.
    m_pWnd->MessageBox(Text(TXT_MAILBOX_NO_SERVER), std::string(), ui::MSGBOX_ICONWARNING);
    m_pWnd->SetFocusItem(IDC_POP_SERVER);
    m_pWnd->SelectItemText(IDC_POP_SERVER);
    return false;
}

void CConncfgPage::OnTestConnection()
{
    if (m_pWnd == nullptr || !m_trial.CanTry() || !UpdateData(true) || !HasServer())
        return;
    MailSettings tried;
    CSettingsExchange fields(tried, CSettingsExchange::Direction::FromPages);
    Bind(fields);
    m_trial.Try(*m_pWnd, tried, TrialTarget::Mailbox);
}

void CConncfgPage::OnSecurityChanged()
{
    // A negative index means nothing is selected, and must not reach the unsigned cast below.
    const int choice = m_security.GetCurSel();
    if (m_pWnd == nullptr || choice < 0)
        return;
    const std::string port = m_pWnd->GetItemText(IDC_POP_PORT);
    const std::string followed = PortForSecurity(MailProtocol::Pop3, static_cast<std::uint32_t>(choice), port);
    // An unchanged answer leaves the port edit alone.
    if (followed != port)
        m_pWnd->SetItemText(IDC_POP_PORT, followed);
    UpdatePlainWarning();
}

void CConncfgPage::UpdatePlainWarning()
{
    if (m_pWnd == nullptr)
        return;
    std::string server = m_pWnd->GetItemText(IDC_POP_SERVER);
    // Trims blanks and tabs: for " pop " begin is 1 and the last kept position 3, so 3 characters
    // remain. A text of blanks alone gives npos and becomes empty, which shows no warning.
    const std::size_t begin = server.find_first_not_of(" \t");
    server = begin == std::string::npos ? std::string() : server.substr(begin, server.find_last_not_of(" \t") - begin + 1);
    const bool plain = m_security.GetCurSel() == 0;  // none
    const std::string shown = plain && !server.empty() && !IsLoopbackHost(server) ? PlainPasswordWarning() : "";
    // Called on every change of the server text, so the warning is rewritten only when it differs.
    if (m_pWnd->GetItemText(IDC_POP_PLAIN_WARNING) != shown)
        m_pWnd->SetItemText(IDC_POP_PLAIN_WARNING, shown);
}
