#include "settings/AddoptPage.h"

#include "ui/DataExchange.h"
#include "ui/FileDialog.h"
#include "ui/Window.h"

namespace {

constexpr int kClicked = 0;  // BN_CLICKED

const char* const kWaveFilter = "Wave Sound(*.wav)|*.wav||";
const char* const kProgramFilter = "Application|*.exe||";
const char* const kAllFilesFilter = "All files|*.*||";

}  // namespace

void CAddoptPage::ExchangeSettings(CSettingsExchange& x)
{
    x.Text("sound", m_strSoundFile);
    x.Text("command", m_strClickProgram);
    x.Text("shedprog", m_strMailProgram);
    x.Flag("writelog", m_bLogEnabled);
    x.Text("log-file", m_strLogPath);
    x.Flag("notify", m_bNotify);
    x.Flag("notify senders", m_bNotifySenders);
}

void CAddoptPage::DoDataExchange(ui::CDataExchange& dx)
{
    ui::DDX_Text(dx, IDC_SOUND_FILE, m_strSoundFile);
    ui::DDX_Text(dx, IDC_CLICK_PROGRAM, m_strClickProgram);
    ui::DDX_Text(dx, IDC_LOG_PATH, m_strLogPath);
    ui::DDX_Check(dx, IDC_LOG_ENABLED, m_bLogEnabled);
    ui::DDX_Text(dx, IDC_MAIL_PROGRAM, m_strMailProgram);
    ui::DDX_Check(dx, IDC_NOTIFY_NEW_MAIL, m_bNotify);
    ui::DDX_Check(dx, IDC_NOTIFY_SENDERS, m_bNotifySenders);
    ui::DDX_Check(dx, IDC_START_AT_LOGIN, m_bStartAtLogin);
}

bool CAddoptPage::OnInitDialog()
{
    ui::CPropertyPage::OnInitDialog();
    if (m_bLogEnabled == 0)
        m_pWnd->EnableItem(IDC_LOG_PATH, false);  // enabled in the template
    if (m_bNotify == 0)
        m_pWnd->EnableItem(IDC_NOTIFY_SENDERS, false);
    return true;
}

bool CAddoptPage::OnCommand(int id, int notifyCode)
{
    if (notifyCode != kClicked)
        return false;
    switch (id) {
    case IDC_BROWSE_SOUND: OnBrowseSound(); return true;
    case IDC_BROWSE_CLICK_PROGRAM: OnBrowseClickProgram(); return true;
    case IDC_LOG_ENABLED: OnLogClicked(); return true;
    case IDC_NOTIFY_NEW_MAIL: OnNotifyClicked(); return true;
    case IDC_BROWSE_LOG: OnBrowseLog(); return true;
    case IDC_BROWSE_MAIL_PROGRAM: OnBrowseMailProgram(); return true;
    default: return false;
    }
}

void CAddoptPage::OnBrowseSound()
{
    Browse("wav", ui::FILE_PATHMUSTEXIST, kWaveFilter, m_strSoundFile, IDC_SOUND_FILE);
}

void CAddoptPage::OnBrowseClickProgram()
{
    Browse("EXE", ui::FILE_PATHMUSTEXIST | ui::FILE_HIDEREADONLY, kProgramFilter, m_strClickProgram,
           IDC_CLICK_PROGRAM);
}

void CAddoptPage::OnBrowseMailProgram()
{
    Browse("EXE", ui::FILE_PATHMUSTEXIST, kProgramFilter, m_strMailProgram, IDC_MAIL_PROGRAM);
}

void CAddoptPage::OnBrowseLog()
{
    // Button 1008 stays enabled with the journal off: the path lands in the disabled edit.
    Browse("*.*", ui::FILE_PATHMUSTEXIST, kAllFilesFilter, m_strLogPath, IDC_LOG_PATH);
}

void CAddoptPage::OnLogClicked()
{
    if (m_pWnd == nullptr)
        return;
    UpdateData(true);
    if (m_bLogEnabled != 0) {
        m_pWnd->EnableItem(IDC_LOG_PATH, true);
        m_pWnd->SetFocusItem(IDC_LOG_PATH);
    } else {
        m_pWnd->EnableItem(IDC_LOG_PATH, false);
    }
}

void CAddoptPage::OnNotifyClicked()
{
    if (m_pWnd != nullptr)
        m_pWnd->EnableItem(IDC_NOTIFY_SENDERS, m_pWnd->GetCheck(IDC_NOTIFY_NEW_MAIL) == ui::CHECK_CHECKED);
}

void CAddoptPage::Browse(const char* defaultExt, unsigned flags, const char* filter, std::string& field, int id)
{
    ui::CFileDialog dialog(true, defaultExt, nullptr, flags, filter, m_pWnd);
    if (m_pWnd == nullptr)
        return;
    dialog.SetStartNear(m_pWnd->GetItemText(id));
    if (dialog.DoModal() != ui::ID_OK)
        return;
    field = dialog.GetPathName();
    m_pWnd->SetItemText(id, field);
}
