/*
 * Moves the SMTP forwarding and pager settings between the settings record, the page's members and
 * its controls. ExchangeSettings links record and members, DoDataExchange links members and
 * controls, and the direction of each is set by the exchange object passed in. A click on either
 * option reads the controls into the members, then UpdateControls enables fields from those
 * members. A new encryption choice rewrites only the port's text; the member gets it at the next
 * exchange from the controls.
 */
#include "settings/SendcfgPage.h"

#include "settings/SecurityChoice.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace {

constexpr int kClicked = 0;  // BN_CLICKED

}  // namespace

void CSendcfgPage::ExchangeSettings(CSettingsExchange& x)
{
    x.Text("serverSmtp", m_strSmtpServer);
    x.SignedPort("portSmtp", m_nSmtpPort);
    x.Flag("forward", m_bAutoForward);
    x.Text("forward address", m_strForwardTo);
    x.Flag("pager", m_bPagerForward);
    x.Text("pager address", m_strPagerTo);
    x.Text("pagerid", m_strPagerSubject);
    x.Number("securitySmtp", m_nSmtpSecurity);
    x.Text("userSmtp", m_strSmtpUser);
    x.Text("passSmtp", m_strSmtpPass);
    x.Text("fingerprintSmtp", m_strSmtpFingerprint);
}

void CSendcfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    ui::DDX_Text(dx, IDC_SMTP_SERVER, m_strSmtpServer);
    ui::DDX_Text(dx, IDC_SMTP_PORT, m_nSmtpPort);
    ui::DDX_Check(dx, IDC_AUTO_FORWARD, m_bAutoForward);
    ui::DDX_Text(dx, IDC_FORWARD_TO, m_strForwardTo);
    ui::DDX_Text(dx, IDC_PAGER_SUBJECT, m_strPagerSubject);
    ui::DDX_Check(dx, IDC_PAGER_FORWARD, m_bPagerForward);
    ui::DDX_Text(dx, IDC_PAGER_TO, m_strPagerTo);
    DDX_Security(dx, IDC_SMTP_SECURITY, m_nSmtpSecurity);
    ui::DDX_Text(dx, IDC_SMTP_USER, m_strSmtpUser);
    ui::DDX_Text(dx, IDC_SMTP_PASS, m_strSmtpPass);
    ui::DDX_Text(dx, IDC_SMTP_FINGERPRINT, m_strSmtpFingerprint);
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

// Reads the members, not the check boxes, so after a click UpdateData has to run first.
void CSendcfgPage::UpdateControls()
{
    if (m_pWnd == nullptr)
        return;
    // Both options share the one SMTP connection, so its fields stay enabled while either is on.
    const bool smtp = m_bAutoForward != 0 || m_bPagerForward != 0;
    // The whole SMTP connection: server, port, encryption, login and fingerprint.
    for (int id : {IDC_SMTP_SERVER, IDC_SMTP_PORT, IDC_SMTP_SECURITY, IDC_SMTP_USER, IDC_SMTP_PASS,
                   IDC_SMTP_FINGERPRINT})
        m_pWnd->EnableItem(id, smtp);

    m_pWnd->EnableItem(IDC_FORWARD_TO, m_bAutoForward != 0);
    // Focus comes after enabling, since a disabled control cannot take the keyboard; with both
    // options on, the pager block below runs last and gets it.
    if (m_bAutoForward != 0)
        m_pWnd->SetFocusItem(IDC_FORWARD_TO);

    m_pWnd->EnableItem(IDC_PAGER_TO, m_bPagerForward != 0);
    m_pWnd->EnableItem(IDC_PAGER_SUBJECT, m_bPagerForward != 0);
    if (m_bPagerForward != 0)
        m_pWnd->SetFocusItem(IDC_PAGER_TO);
}
