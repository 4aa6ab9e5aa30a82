#pragma once
// The file system's own journal stream and text reader behind the Files interface, and
// the file operations it hands out. The OS layer implements them; the program reaches
// them through SystemFiles().
#include <memory>
#include <string>

#include "platform/Files.h"

namespace platform {

class LocalJournalStream final : public JournalStream {
public:
    LocalJournalStream();
    ~LocalJournalStream() override;  // closes, flushing what is buffered
    LocalJournalStream(const LocalJournalStream&) = delete;
    LocalJournalStream& operator=(const LocalJournalStream&) = delete;

    bool Open(const std::string& path, JournalMode mode, FileError& error) override;
    bool SeekToEnd() override;
    bool WriteString(const std::string& text) override;
    bool Flush() override;
    bool Close() override;
    bool IsOpen() const override;
    std::uint64_t Size() const override;
    bool Empty() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

class LocalTextFileReader final : public TextFileReader {
public:
    LocalTextFileReader();
    ~LocalTextFileReader() override;
    LocalTextFileReader(const LocalTextFileReader&) = delete;
    LocalTextFileReader& operator=(const LocalTextFileReader&) = delete;

    bool Open(const std::string& path, FileError& error) override;
    bool SeekToBegin() override;
    bool ReadString(std::string& line) override;
    void Close() override;
    bool IsOpen() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Removes a file; failures (the file already gone) are not reported.
void RemoveFile(const std::string& path);

// The journal path used when the profile holds none: on Windows "Quillbox\quillbox.log"
// in the user's local application data (%LOCALAPPDATA%); on Linux "quillbox/quillbox.log"
// in the user's state directory ($XDG_STATE_HOME, or ~/.local/state). This call creates
// the missing folders (0700 on Linux) so that the default opens on a fresh account.
std::string DefaultJournalPath();

// The state files of Files.
StateFile ReadStateFile(const std::string& name, std::size_t maxBytes);
bool ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure);

}  // namespace platform
