#pragma once
// A text file read line by line, for showing a file that another stream writes (the
// journal). The file is opened read-only; others may write it meanwhile but not read it
// where the platform can refuse that (Windows: share-write only; POSIX has no such
// refusal: the open takes a shared lock, so only an exclusive holder refuses it).
//
// Lines come back in UTF-8, the file read in the journal's code page: Windows-1251 on
// Windows, where each line is converted at this edge; UTF-8 on Linux, where the bytes are
// the file's. A line ends at "\n" or "\r\n"; a lone "\r" stays in the text.
#include <string>

#include "platform/JournalStream.h"

namespace platform {

class TextFileReader {
public:
    virtual ~TextFileReader() = default;

    // Opens an existing file; a reader already open is closed first. On failure the
    // reader stays closed and error says why.
    virtual bool Open(const std::string& path, FileError& error) = 0;
    // Back to the first line.
    virtual bool SeekToBegin() = 0;
    // The next line without its line end; false at the end of the file (or after a read
    // error), with line empty. A last line without a line end is still a line.
    virtual bool ReadString(std::string& line) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

}  // namespace platform
