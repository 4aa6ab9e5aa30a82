#include "settings/AddoptPage.h"

#include "settings/BrowseFile.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/FileDialog.h"
#include "ui/Window.h"

namespace {

constexpr int kClicked = 0;  // BN_CLICKED

}  // namespace

void CAddoptPage::Bind(CSettingBinding& b)
{
    b.Text(IDC_SOUND_FILE, KEY_SOUND, m_strSoundFile);
    b.Text(IDC_CLICK_PROGRAM, KEY_COMMAND, m_strClickProgram);
    b.Text(IDC_LOG_PATH, KEY_LOG_FILE, m_strLogPath);
    b.Check(IDC_LOG_ENABLED, KEY_WRITELOG, m_bLogEnabled);
    b.Text(IDC_MAIL_PROGRAM, KEY_SHEDPROG, m_strMailProgram);
    b.Check(IDC_NOTIFY_NEW_MAIL, KEY_NOTIFY_NEW_MAIL, m_bNotify);
    b.Check(IDC_NOTIFY_SENDERS, KEY_NOTIFY_SENDERS, m_bNotifySenders);
    b.Check(IDC_START_AT_LOGIN, m_bStartAtLogin);  // the desktop's, not the profile's
    b.Choice(IDC_LANGUAGE, KEY_LANGUAGE, m_nLanguage);
}

void CAddoptPage::DoDataExchange(ui::CDataExchange& dx)
{
    CControlExchange controls(dx);
    Bind(controls);
}

bool CAddoptPage::OnInitDialog()
{
    // The items first, so that filling the controls finds the one to select.
    if (m_pWnd != nullptr)
        m_language.Attach(m_pWnd->GetComboBox(IDC_LANGUAGE));
    // The order is part of the stored value: picking English selects item 2, and 2 is what
    // "language" then holds. An item inserted before it would change what saved values mean.
    for (const TextId item : {TXT_LANGUAGE_AUTOMATIC, TXT_LANGUAGE_RUSSIAN, TXT_LANGUAGE_ENGLISH})
        m_language.AddString(Text(item));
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

// Lets go of the combo box that OnInitDialog took from the window, which is going away.
void CAddoptPage::OnDestroy() { m_language.Attach(nullptr); }

void CAddoptPage::OnBrowseSound()
{
    Browse("wav", ui::FILE_PATHMUSTEXIST, Text(TXT_FILTER_WAVE), m_strSoundFile, IDC_SOUND_FILE);
}

void CAddoptPage::OnBrowseClickProgram()
{
    Browse("EXE", ui::FILE_PATHMUSTEXIST | ui::FILE_HIDEREADONLY, Text(TXT_FILTER_PROGRAMS), m_strClickProgram,
           IDC_CLICK_PROGRAM);
}

void CAddoptPage::OnBrowseMailProgram()
{
    Browse("EXE", ui::FILE_PATHMUSTEXIST, Text(TXT_FILTER_PROGRAMS), m_strMailProgram, IDC_MAIL_PROGRAM);
}

void CAddoptPage::OnBrowseLog()
{
    // Button 1008 stays enabled with the journal off: the path lands in the disabled edit.
    Browse("*.*", ui::FILE_PATHMUSTEXIST, Text(TXT_FILTER_ALL_FILES), m_strLogPath, IDC_LOG_PATH);
}

void CAddoptPage::OnLogClicked()
{
    if (m_pWnd == nullptr)
        return;
    // Brings the fields up to date with the controls, so the test below sees the box as it is
    // after the click.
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
    // Reads the one box directly, so the fields stay as they were. Disabling the senders box does
    // not clear its tick.
    if (m_pWnd != nullptr)
        m_pWnd->EnableItem(IDC_NOTIFY_SENDERS, m_pWnd->GetCheck(IDC_NOTIFY_NEW_MAIL) == ui::CHECK_CHECKED);
}

void CAddoptPage::Browse(const char* defaultExt, unsigned flags, const std::string& filter, std::string& field, int id)
{
    BrowseForFile(m_pWnd, defaultExt, flags, filter, field, id);
}
