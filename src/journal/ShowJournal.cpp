// The tray menu's "Смотреть журнал": the journal is closed while the viewer shows it,
// so every line written so far is on disk, and reopened for appending afterwards.
#include "app/MainDlg.h"
#include "journal/LogviewDlg.h"

void CMainDlg::ShowJournal()
{
    if (IsJournalOpen())
        CloseJournal();  // the file stays

    CLogviewDlg viewer(m_services.profile, nullptr);
    m_services.toolkit.DoModal(viewer, nullptr);

    if (m_bWriteLog != 0 && !m_strLogFile.empty())
        OpenJournal(platform::JournalMode::Append);
}
