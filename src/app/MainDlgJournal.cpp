// The main window's journal: the writer the checks' reports go through, its points, and
// the viewer ("Смотреть журнал"), for which the journal is closed so that every line
// written so far is on disk, and reopened for appending afterwards.
#include "app/MainDlg.h"
#include "journal/FileErrorMessage.h"
#include "journal/LogviewDlg.h"

void CMainDlg::WriteLog(std::string text, bool stamped) { m_journal->WriteLine(text, stamped); }

void CMainDlg::ReportJournalFailure(const CJournal::OpenFailure& failure)
{
    // A dialog not yet bound to a window has nowhere to show it.
    if (failure && m_pWnd != nullptr)
        m_pWnd->MessageBox(FileErrorMessage(m_settings.m_strLogFile, *failure), FILE_ERROR_CAPTION, FILE_ERROR_STYLE);
}

bool CMainDlg::OpenJournal(platform::JournalMode mode)
{
    platform::FileError error;
    if (m_journal->Open(m_settings.m_strLogFile, mode, error))
        return true;
    ReportJournalFailure(error);
    return false;
}

void CMainDlg::CloseJournal() { m_journal->Close(); }

void CMainDlg::CloseAndDeleteJournal(const std::string& path) { m_journal->CloseAndDelete(path); }

void CMainDlg::ShowJournal()
{
    m_journal->BeforeViewer();
    CLogviewDlg viewer(m_services.profile, m_services.files, nullptr);
    m_services.toolkit.DoModal(viewer, nullptr);
    ReportJournalFailure(m_journal->AfterViewer(m_settings.m_bWriteLog, m_settings.m_strLogFile));
}
