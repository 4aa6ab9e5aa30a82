#pragma once
// The journal's buffered text stream.
//
// Texts and paths handed in are UTF-8. Each '\n' written is stored as "\r\n"; a '\r' is
// stored as it is. On Windows the file is Windows-1251, as the journal has always been
// there: the stream converts each text at the file's edge, a character the code page
// lacks becoming '?' (Utf8ToCp1251 in base/Cp1251.h). On Linux it is UTF-8. The stream
// keeps its own buffer, which reaches the file when it fills, when Flush is called (the
// journal does after each block) and when the stream is closed.
//
// A file the stream creates is readable and writable by its owner alone where the
// platform has such a notion (0600 on POSIX).
#include <cstdint>
#include <string>

namespace platform {

// How the journal is opened. Every mode creates a missing file. "Others" means any
// other opener of the file, this process's other streams included.
enum class JournalMode {
    Fresh,      // emptied; write; others may read and write meanwhile
    Exclusive,  // emptied; read and write; others may not open it meanwhile, and the
                // open fails (without emptying anything) while someone else has it open
    Append,     // kept, written at its end; others may read and write meanwhile
};

// Why a file could not be opened: the OS error number (errno, or GetLastError on
// Windows) and its cause in plain words, for a message box.
struct FileError {
    int number = 0;
    std::string cause;
};

// A stream closes itself, flushing what is buffered, when it is destroyed.
class JournalStream {
public:
    virtual ~JournalStream() = default;

    // Opens path in mode; an open stream is closed first. On failure the stream stays
    // closed and error says why.
    virtual bool Open(const std::string& path, JournalMode mode, FileError& error) = 0;
    // Flushes the buffer and places the stream after the file's last byte.
    virtual bool SeekToEnd() = 0;
    // Buffers text, each '\n' as "\r\n". False when a write to the file failed: the
    // stream is then broken — it stays open, so that it is closed and its file deleted
    // as usual, but it drops everything written to it until it is closed.
    virtual bool WriteString(const std::string& text) = 0;
    // Hands what is buffered to the file (the OS's, not a sync to the disk), so that a
    // program that is killed or crashes loses nothing written before. False when the
    // write failed: the stream is then broken as above.
    virtual bool Flush() = 0;
    // Flushes and closes; the stream can be opened again. False when the flush failed;
    // the stream is closed all the same. Closing a closed stream does nothing.
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;

    // The bytes of the file as this stream sees it: its end when it was opened or last
    // sought to, and what the stream has written or buffered since (line feeds stored as
    // two bytes, text as stored on disk). 0 while closed.
    virtual std::uint64_t Size() const = 0;
    // Empties the file and goes on at its start, what is buffered dropped. False when the
    // file could not be cut; the stream goes on as it was.
    virtual bool Empty() = 0;
};

}  // namespace platform
