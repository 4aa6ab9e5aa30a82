#include "settings/ConncfgPage.h"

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
}

void CConncfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    CControlExchange controls(dx);
    Bind(controls);
}

bool CConncfgPage::OnInitDialog()
{
    // The items first, so that filling the controls finds the one to select.
    if (m_pWnd != nullptr)
        m_security.Attach(m_pWnd->GetComboBox(IDC_POP_SECURITY));
    AddSecurityItems(m_security);
    const bool result = ui::CPropertyPage::OnInitDialog();
    UpdatePlainWarning();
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
    return false;
}

void CConncfgPage::OnDestroy() { m_security.Attach(nullptr); }

void CConncfgPage::OnSecurityChanged()
{
    const int choice = m_security.GetCurSel();
    if (m_pWnd == nullptr || choice < 0)
        return;
    const std::string port = m_pWnd->GetItemText(IDC_POP_PORT);
    const std::string followed = PortForSecurity(MailProtocol::Pop3, static_cast<std::uint32_t>(choice), port);
    if (followed != port)
        m_pWnd->SetItemText(IDC_POP_PORT, followed);
    UpdatePlainWarning();
}

void CConncfgPage::UpdatePlainWarning()
{
    if (m_pWnd == nullptr)
        return;
    std::string server = m_pWnd->GetItemText(IDC_POP_SERVER);
    const std::size_t begin = server.find_first_not_of(" \t");
    server = begin == std::string::npos ? std::string() : server.substr(begin, server.find_last_not_of(" \t") - begin + 1);
    const bool plain = m_security.GetCurSel() == 0;  // none
    const std::string shown = plain && !server.empty() && !IsLoopbackHost(server) ? PlainPasswordWarning() : "";
    if (m_pWnd->GetItemText(IDC_POP_PLAIN_WARNING) != shown)
        m_pWnd->SetItemText(IDC_POP_PLAIN_WARNING, shown);
}
