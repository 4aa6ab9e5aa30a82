#include "settings/SendcfgPage.h"

#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace {

constexpr int kClicked = 0;  // BN_CLICKED

}  // namespace

void CSendcfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    ui::DDX_Text(dx, IDC_SMTP_SERVER, m_strSmtpServer);
    ui::DDX_Text(dx, IDC_SMTP_PORT, m_nSmtpPort);
    ui::DDX_Check(dx, IDC_AUTO_FORWARD, m_bAutoForward);
    ui::DDX_Text(dx, IDC_FORWARD_TO, m_strForwardTo);
    ui::DDX_Text(dx, IDC_PAGER_SUBJECT, m_strPagerSubject);
    ui::DDX_Check(dx, IDC_PAGER_FORWARD, m_bPagerForward);
    ui::DDX_Text(dx, IDC_PAGER_TO, m_strPagerTo);
}

bool CSendcfgPage::OnInitDialog()
{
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
    return false;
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
    m_pWnd->EnableItem(IDC_SMTP_SERVER, smtp);
    m_pWnd->EnableItem(IDC_SMTP_PORT, smtp);

    m_pWnd->EnableItem(IDC_FORWARD_TO, m_bAutoForward != 0);
    if (m_bAutoForward != 0)
        m_pWnd->SetFocusItem(IDC_FORWARD_TO);

    m_pWnd->EnableItem(IDC_PAGER_TO, m_bPagerForward != 0);
    m_pWnd->EnableItem(IDC_PAGER_SUBJECT, m_bPagerForward != 0);
    if (m_bPagerForward != 0)
        m_pWnd->SetFocusItem(IDC_PAGER_TO);
}
