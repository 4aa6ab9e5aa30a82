#include "journal/Journal.h"

#include "base/Format.h"
#include "text/Texts.h"

void CJournalBlock::Line(const std::string& text, bool stamped)
{
    m_texts.push_back(text);
    const std::string line = stamped ? m_journal.Stamp() + text : text;
    if (m_prefix.empty()) {
        m_lines += line;
        m_lines += '\n';
        return;
    }
    // A text of several lines (a server's failure text) has each of them named.
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find('\n', start);
        const std::string piece = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            m_lines += m_prefix;
        m_lines += piece;
        m_lines += '\n';
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

void CJournalBlock::Write()
{
    if (!m_lines.empty())
        m_journal.WriteBlock(m_lines, m_prefix, m_texts);
    m_lines.clear();
    m_texts.clear();
}

CJournal::CJournal(platform::Clock& clock, platform::Files& files)
    : m_clock(clock), m_files(files), m_logFile(files.NewJournalStream())
{
}

CJournal::~CJournal() = default;

std::string CJournal::Stamp() const
{
    const platform::LocalTime time = m_clock.Now();
    return StrFormat("%02d.%02d.%04d %02d:%02d:%02d ", time.day, time.month, time.year, time.hour, time.minute,
                     time.second);
}

void CJournal::WriteLine(const std::string& text, bool stamped)
{
    CJournalBlock block(*this);
    block.Line(text, stamped);
}

void CJournal::SetListener(JournalListener listener)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void CJournal::WriteBlock(const std::string& lines, const std::string& prefix, const std::vector<std::string>& texts)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listener)
        m_listener(prefix, texts);
    WriteLines(lines);
}

// Called with m_mutex held.
void CJournal::WriteLines(const std::string& lines)
{
    // A failed write breaks the stream, which then drops the rest of the run's lines but
    // stays open, so that exit still deletes the file. Nothing is shown: the check that
    // is writing goes on and ends as usual. Each block goes to the file at once: a
    // program that is killed or crashes keeps its journal up to its last block.
    if (!m_logFile->IsOpen())
        return;
    // A failure told at every check must not fill the disk.
    if (m_logFile->Size() >= JOURNAL_MAX_BYTES && m_logFile->Empty()) {
        const std::string bound = std::to_string(JOURNAL_MAX_BYTES);
        m_logFile->WriteString(Stamp() + StrFormat(Text(TXT_JOURNAL_EMPTIED).c_str(), bound.c_str()) + "\n\n");
    }
    if (m_logFile->WriteString(lines))
        m_logFile->Flush();
}

bool CJournal::Open(const std::string& path, platform::JournalMode mode, platform::FileError& error)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_logFile->Open(path, mode, error))
        return false;
    m_logFile->SeekToEnd();
    return true;
}

void CJournal::Close()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_logFile->Close();
}

void CJournal::CloseAndDelete(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_logFile->IsOpen())
        return;
    m_logFile->Close();
    m_files.RemoveFile(path);
}

bool CJournal::IsOpen() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_logFile->IsOpen();
}

CJournal::OpenFailure CJournal::OpenAt(const std::string& path, platform::JournalMode mode)
{
    platform::FileError error;
    if (Open(path, mode, error))
        return std::nullopt;
    return error;
}

CJournal::OpenFailure CJournal::AtStartUp(int on, const std::string& path)
{
    if (on != 0 && !path.empty())
        return OpenAt(path, platform::JournalMode::Fresh);
    Close();
    return std::nullopt;
}

CJournal::OpenFailure CJournal::AfterSettingsSaved(int oldOn, const std::string& oldPath, int on,
                                                   const std::string& path)
{
    // Byte for byte: a path that differs only in letter case is another journal.
    if (on == oldOn && path == oldPath)
        return std::nullopt;
    CloseAndDelete(oldPath);
    if (on != 0)
        return OpenAt(path, platform::JournalMode::Exclusive);
    return std::nullopt;
}

void CJournal::BeforeViewer()
{
    Close();  // the file stays
}

CJournal::OpenFailure CJournal::AfterViewer(int on, const std::string& path)
{
    if (on != 0 && !path.empty())
        return OpenAt(path, platform::JournalMode::Append);
    return std::nullopt;
}

void CJournal::AtExit(const std::string& path) { CloseAndDelete(path); }
