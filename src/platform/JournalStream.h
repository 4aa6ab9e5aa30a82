#pragma once
// The journal's buffered text stream. Each line feed written is stored as CR LF;
// the buffer reaches the file when it fills and when the stream is closed.
#include <memory>
#include <string>

namespace platform {

enum class JournalMode {
    Fresh,      // emptied or created; write; others may read and write meanwhile
    Exclusive,  // emptied or created; read and write; others may not open it meanwhile
    Append,     // kept or created, written at its end; others may read and write meanwhile
};

// Why a file could not be opened: the OS error number and its cause in plain words.
struct FileError {
    int number = 0;
    std::string cause;
};

class JournalStream {
public:
    JournalStream();
    ~JournalStream();  // closes, flushing what is buffered
    JournalStream(const JournalStream&) = delete;
    JournalStream& operator=(const JournalStream&) = delete;

    bool Open(const std::string& path, JournalMode mode, FileError& error);
    bool SeekToEnd();
    // Buffers text, each '\n' as "\r\n". False when a write to the file failed.
    bool WriteString(const std::string& text);
    // Flushes and closes. False when the flush failed; the stream is closed all the same.
    bool Close();
    bool IsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Removes a file; failures (the file already gone) are not reported.
void RemoveFile(const std::string& path);

}  // namespace platform

namespace platform {
// The journal path used when the profile holds none: "c:\quillbox.log" on Windows,
// a file in the user's state directory on Linux.
std::string DefaultJournalPath();
}  // namespace platform
