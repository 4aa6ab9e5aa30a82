/*
 * Divides the program's file services in two: journal streams, the text reader, removal and,
 * unless a test sets one, the journal path are passed to the system's files, while state files are
 * served from the stateFiles map. A replace that succeeds is what the next read of that name
 * returns.
 */
#include "fakes/FakeFiles.h"

#include "platform/LocalFiles.h"

std::unique_ptr<platform::JournalStream> FakeFiles::NewJournalStream()
{
    return platform::SystemFiles().NewJournalStream();
}

std::unique_ptr<platform::TextFileReader> FakeFiles::NewTextFileReader()
{
    return platform::SystemFiles().NewTextFileReader();
}

std::string FakeFiles::DefaultJournalPath()
{
    return defaultJournalPath ? *defaultJournalPath : platform::SystemFiles().DefaultJournalPath();
}

void FakeFiles::RemoveFile(const std::string& path) { platform::SystemFiles().RemoveFile(path); }

platform::StateFile FakeFiles::ReadStateFile(const std::string& name, std::size_t maxBytes)
{
    platform::StateFile file;
    const auto found = stateFiles.find(name);
    if (found == stateFiles.end())
        return file;  // Missing
    // Absent names have already returned, so this flag affects only files that exist, and it wins
    // over the size limit.
    if (stateNotOwn) {
        file.status = platform::StateFile::Status::NotOwn;
        file.failure = "state/" + name + " belongs to another user";
    } else if (found->second.size() > maxBytes) {
        // A file of exactly maxBytes is still read.
        file.status = platform::StateFile::Status::Unreadable;
        file.failure = "state/" + name + " is too large";
    } else {
        file.status = platform::StateFile::Status::Read;
        file.bytes = found->second;
    }
    return file;
}

bool FakeFiles::ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure)
{
    if (stateUnwritable) {
        failure = "cannot write state/" + name + ": permission denied";
        return false;
    }
    stateFiles[name] = bytes;
    ++replaces;
    return true;
}
