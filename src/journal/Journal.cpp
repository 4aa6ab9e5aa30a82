// The journal of the main window: its writer and the points that open, close and
// delete it.
#include "app/MainDlg.h"
#include "base/Format.h"
#include "journal/FileErrorMessage.h"

namespace {

// "%d.%m.%Y %H:%M:%S ": two-digit day, month, hour, minute and second, four-digit year.
std::string Stamp(const platform::LocalTime& time)
{
    return StrFormat("%02d.%02d.%04d %02d:%02d:%02d ", time.day, time.month, time.year, time.hour, time.minute,
                     time.second);
}

}  // namespace

void CMainDlg::WriteLog(std::string text, bool stamped)
{
    if (!m_logFile.IsOpen())
        return;
    m_strLine = stamped ? Stamp(m_services.clock.Now()) : std::string();
    m_strLine += text;
    m_strLine += '\n';
    // A failed write breaks the stream, which then drops the rest of the run's lines
    // but stays open, so that exit still deletes the file. Nothing is shown: the check
    // that is writing goes on and ends as usual.
    m_logFile.WriteString(m_strLine);
}

bool CMainDlg::OpenJournal(platform::JournalMode mode)
{
    platform::FileError error;
    if (m_logFile.Open(m_strLogFile, mode, error)) {
        m_logFile.SeekToEnd();
        return true;
    }
    if (m_pWnd != nullptr)  // a dialog not yet bound to a window has nowhere to show it
        m_pWnd->MessageBox(FileErrorMessage(m_strLogFile, error), FILE_ERROR_CAPTION, FILE_ERROR_STYLE);
    return false;
}

void CMainDlg::CloseJournal() { m_logFile.Close(); }

void CMainDlg::CloseAndDeleteJournal(const std::string& path)
{
    if (!m_logFile.IsOpen())
        return;
    m_logFile.Close();
    platform::RemoveFile(path);
}
