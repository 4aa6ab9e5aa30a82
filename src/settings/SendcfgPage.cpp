#include "settings/SendcfgPage.h"

#include "settings/SecurityChoice.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace {

constexpr int kClicked = 0;  // BN_CLICKED

}  // namespace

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
}

void CSendcfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    CControlExchange controls(dx);
    Bind(controls);
}

bool CSendcfgPage::OnInitDialog()
{
    // The items first, so that filling the controls finds the one to select.
    if (m_pWnd != nullptr)
        m_security.Attach(m_pWnd->GetComboBox(IDC_SMTP_SECURITY));
    AddSecurityItems(m_security);
    ui::CPropertyPage::OnInitDialog();
    UpdateControls();
    return true;
}

bool CSendcfgPage::OnCommand(int id, int notifyCode)
{
    if ((id == IDC_AUTO_FORWARD || id == IDC_PAGER_FORWARD) && notifyCode == kClicked) {
        OnOptionClicked();
        return true;
    }
    if (id == IDC_SMTP_SECURITY && notifyCode == ui::COMBO_SELCHANGE) {
        OnSecurityChanged();
        return true;
    }
    return false;
}

void CSendcfgPage::OnDestroy() { m_security.Attach(nullptr); }

void CSendcfgPage::OnSecurityChanged()
{
    const int choice = m_security.GetCurSel();
    if (m_pWnd == nullptr || choice < 0)
        return;
    const std::string port = m_pWnd->GetItemText(IDC_SMTP_PORT);
    const std::string followed = PortForSecurity(MailProtocol::Smtp, static_cast<std::uint32_t>(choice), port);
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
    // The whole SMTP connection: server, port, encryption, login and fingerprint.
    for (int id : {IDC_SMTP_SERVER, IDC_SMTP_PORT, IDC_SMTP_SECURITY, IDC_SMTP_USER, IDC_SMTP_PASS,
                   IDC_SMTP_FINGERPRINT})
        m_pWnd->EnableItem(id, smtp);

    m_pWnd->EnableItem(IDC_FORWARD_TO, m_bAutoForward != 0);
    if (m_bAutoForward != 0)
        m_pWnd->SetFocusItem(IDC_FORWARD_TO);

    m_pWnd->EnableItem(IDC_PAGER_TO, m_bPagerForward != 0);
    m_pWnd->EnableItem(IDC_PAGER_SUBJECT, m_bPagerForward != 0);
    if (m_bPagerForward != 0)
        m_pWnd->SetFocusItem(IDC_PAGER_TO);
}
