#pragma once
// The files the program keeps: the journal, read back by the viewer, and where the
// journal lives by default. Paths are the program's Windows-1251 bytes.
#include <memory>
#include <string>

#include "platform/JournalStream.h"
#include "platform/TextFileReader.h"

namespace platform {

class Files {
public:
    virtual ~Files() = default;

    // A closed journal stream and a closed reader.
    virtual std::unique_ptr<JournalStream> NewJournalStream() = 0;
    virtual std::unique_ptr<TextFileReader> NewTextFileReader() = 0;
    // Removes a file; failures (the file already gone) are not reported.
    virtual void RemoveFile(const std::string& path) = 0;
    // The journal path used when the profile holds none (see LocalFiles.h).
    virtual std::string DefaultJournalPath() = 0;
};

// The files of this machine's file system.
Files& SystemFiles();

}  // namespace platform
