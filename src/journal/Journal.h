#pragma once
// The journal: the optional text file that the checks report in, the writer of its
// lines and the five points at which the program opens, closes and deletes it.
//
// A report is a block of lines (a stamped headline, detail lines, an empty line) written
// at once: checks run on threads of their own, and no line of another thread ever comes
// between the lines of a block. A stamped line begins with the local date and time of
// writing, "%d.%m.%Y %H:%M:%S " (two-digit day, month, hour, minute and second, four-digit
// year). While the journal is closed nothing is written and nothing is reported.
//
// The journal is bounded: a block that finds the file at JOURNAL_MAX_BYTES or more first
// empties it, and a stamped line saying so (and an empty line) comes before the block.
//
// A listener may be told every block beside the file, whether the file is open or not
// (the service's standard error, which the system's journal keeps).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"

class CJournal;

// The size at which the journal is emptied: a failure told at every check of one second
// fills it in about half a day, a normal run never; the viewer reads it whole.
constexpr std::uint64_t JOURNAL_MAX_BYTES = 8 * 1024 * 1024;

// The lines of one report, each stamped when it is added; written when the block ends
// (or by Write), all together. A block with a prefix begins each of its lines that is
// not empty with it (a further mailbox's name), the stamp after it.
class CJournalBlock {
public:
    explicit CJournalBlock(CJournal& journal, std::string prefix = "")
        : m_journal(journal), m_prefix(std::move(prefix))
    {
    }
    ~CJournalBlock() { Write(); }
    CJournalBlock(const CJournalBlock&) = delete;
    CJournalBlock& operator=(const CJournalBlock&) = delete;

    // Adds a line, with the local date and time in front when stamped is true.
    void Line(const std::string& text, bool stamped);
    // Writes the lines added so far.
    void Write();

private:
    CJournal& m_journal;
    const std::string m_prefix;
    std::string m_lines;
    std::vector<std::string> m_texts;  // the lines' texts, unstamped and without the prefix
};

// A block as a listener is told it: the prefix its lines begin with in the file ("" for
// none) and the texts of its lines, without stamps.
using JournalListener = std::function<void(const std::string& prefix, const std::vector<std::string>& texts)>;

class CJournal {
public:
    // What an open at one of the points ran into, when an open was tried and failed.
    using OpenFailure = std::optional<platform::FileError>;

    CJournal(platform::Clock& clock, platform::Files& files);
    ~CJournal();
    CJournal(const CJournal&) = delete;
    CJournal& operator=(const CJournal&) = delete;

    // One line on its own: a block of one.
    void WriteLine(const std::string& text, bool stamped);

    // Opens path in mode and seeks to its end; a stream already open is closed first.
    // On failure the journal stays closed and error says why.
    bool Open(const std::string& path, platform::JournalMode mode, platform::FileError& error);
    void Close();
    // Closes the journal and deletes the file at path; does nothing while it is closed.
    void CloseAndDelete(const std::string& path);
    bool IsOpen() const;

    // The five points, in the order of a run of the program. on and path are the
    // settings "writelog" and "log-file".
    // Start-up, right after the settings are read: opened emptied when on with a path.
    OpenFailure AtStartUp(int on, const std::string& path);
    // The settings sheet was saved: when the flag or the path changed (byte for byte),
    // the old file is closed and deleted, and the new one opened emptied and held
    // exclusively when on (an empty path fails and says so).
    OpenFailure AfterSettingsSaved(int oldOn, const std::string& oldPath, int on, const std::string& path);
    // The viewer is about to read the file: closed, the file stays.
    void BeforeViewer();
    // The viewer closed: opened again for appending when on with a path.
    OpenFailure AfterViewer(int on, const std::string& path);
    // Exit: closed and its file at path deleted.
    void AtExit(const std::string& path);

    // "%d.%m.%Y %H:%M:%S " of the clock's time now.
    std::string Stamp() const;

    // From now on every block is told to listener too, in the order the blocks are
    // written, from the thread that writes it; nullptr: none.
    void SetListener(JournalListener listener);

private:
    friend class CJournalBlock;
    void WriteBlock(const std::string& lines, const std::string& prefix, const std::vector<std::string>& texts);
    void WriteLines(const std::string& lines);
    OpenFailure OpenAt(const std::string& path, platform::JournalMode mode);

    platform::Clock& m_clock;
    platform::Files& m_files;
    mutable std::mutex m_mutex;  // the stream is written from the checks' threads too
    std::unique_ptr<platform::JournalStream> m_logFile;
    JournalListener m_listener;
};
