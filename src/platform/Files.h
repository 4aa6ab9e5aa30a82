#pragma once
// The files the program keeps: the journal, read back by the viewer, and where the
// journal lives by default. Paths are UTF-8 and may hold any character.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/JournalStream.h"
#include "platform/TextFileReader.h"

namespace platform {

// A file of the program's own state, as it was read.
struct StateFile {
    enum class Status {
        Read,        // bytes holds it
        Missing,     // there is none yet
        NotOwn,      // another user's file: not read (failure says whose place it is)
        Unreadable,  // failure says why, with the path
    };
    Status status = Status::Missing;
    std::string bytes;
    std::string failure;
};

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

    // The program's own state files (what it knows of each mailbox's messages), each by a
    // plain file name, in the user's state folder: $XDG_STATE_HOME/quillbox (or
    // ~/.local/state/quillbox) on Linux, %LOCALAPPDATA%\Quillbox on Windows. A file of
    // more than maxBytes is Unreadable.
    virtual StateFile ReadStateFile(const std::string& name, std::size_t maxBytes) = 0;
    // Replaces the file whole, so that a crash leaves the old or the new one, readable by
    // the user alone; its folder is made when missing. False with why in failure.
    virtual bool ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure) = 0;
};

// The files of this machine's file system.
Files& SystemFiles();

}  // namespace platform
