/*
 * Describes the viewer's window in code and fills its list while the dialog initialises.
 * OnInitDialog finds the path, opens the file, sets up the list, then copies the lines and closes
 * the file. Both early exits come before any work on the list and end the dialog with ID_CANCEL.
 */
#include "journal/LogviewDlg.h"

#include "journal/FileErrorMessage.h"
#include "settings/SettingsStore.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace {

ui::DialogTemplate MakeLogviewTemplate()
{
    ui::DialogTemplate t;
    t.id = IDD_LOGVIEW;
    t.caption = Text(TXT_LOGVIEW_CAPTION);
    t.cx = 276;
    t.cy = 154;
    t.style = ui::STYLE_POPUP | ui::STYLE_CAPTION | ui::STYLE_SYSMENU | ui::DIALOG_MODALFRAME | ui::DIALOG_SETFONT;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    constexpr std::uint32_t control = ui::STYLE_CHILD | ui::STYLE_VISIBLE | ui::STYLE_TABSTOP;
    // Both controls end at 269 (219 + 50 and 7 + 262), which leaves a margin of 7 in the width of
    // 276.
    t.controls.push_back({ui::ID_OK, ui::ControlKind::Button, Text(TXT_LOGVIEW_CLOSE), 219, 133, 50, 14,
                          control | ui::BUTTON_DEFPUSH, 0, 0});
    t.controls.push_back({IDC_LOG_LIST, ui::ControlKind::ListView, "List1", 7, 7, 262, 123,
                          control | ui::STYLE_BORDER | ui::LIST_REPORT | ui::LIST_SINGLESEL | ui::LIST_NOCOLUMNHEADER,
                          ui::EXSTYLE_CLIENTEDGE | ui::EXSTYLE_STATICEDGE, 0});
    return t;
}

}  // namespace

CLogviewDlg::CLogviewDlg(platform::Profile& profile, platform::Files& files, ui::WindowHost* parent)
    : m_file(files.NewTextFileReader()), m_profile(profile), m_files(files), m_pParent(parent)
{
}

const ui::DialogTemplate& CLogviewDlg::Template() const
{
    return OncePerLanguage([] { return MakeLogviewTemplate(); });
}

// OnInitDialog's calls on m_list rely on this binding.
void CLogviewDlg::DoDataExchange(ui::CDataExchange& dx) { ui::DDX_Control(dx, IDC_LOG_LIST, m_list); }

bool CLogviewDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();

    m_strPath = ReadLogFilePath(m_profile, m_files);
    // No path ends the dialog without a message; a failed open below shows one first.
    if (m_strPath.empty()) {
        m_pWnd->EndDialog(ui::ID_CANCEL);
        return false;
    }
    platform::FileError error;
    if (!m_file->Open(m_strPath, error)) {
        m_pWnd->MessageBox(FileErrorMessage(m_strPath, error), FILE_ERROR_CAPTION, FILE_ERROR_STYLE);
        m_pWnd->EndDialog(ui::ID_CANCEL);
        return false;
    }

    m_list.SetExtendedStyle(ui::LIST_EX_FULLROWSELECT);
    // Text background and list background are set alike, so rows and empty space look the same.
    m_list.SetTextBkColor(LOG_LIST_COLOR);
    m_list.SetBkColor(LOG_LIST_COLOR);
    // Report view shows rows only through a column; its title is empty because the header is
    // hidden.
    m_list.InsertColumn(0, "", ui::LIST_COLUMN_LEFT, LOG_COLUMN_WIDTH);

    m_file->SeekToBegin();
    std::string line;
    // The current count is the next free index, so rows keep file order: 0, 1, 2.
    while (m_file->ReadString(line))
        m_list.InsertItem(m_list.GetItemCount(), line);
    m_file->Close();
    return true;
}
