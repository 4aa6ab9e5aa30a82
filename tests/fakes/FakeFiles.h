#pragma once
// The program's files for tests: the journal and the viewer's reader are the machine's
// own, the state files live in memory, and a test can make them unwritable or another
// user's.
#include <map>
#include <optional>
#include <string>

#include "platform/Files.h"

class FakeFiles final : public platform::Files {
public:
    std::unique_ptr<platform::JournalStream> NewJournalStream() override;
    std::unique_ptr<platform::TextFileReader> NewTextFileReader() override;
    void RemoveFile(const std::string& path) override;
    std::string DefaultJournalPath() override;
    platform::StateFile ReadStateFile(const std::string& name, std::size_t maxBytes) override;
    bool ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure) override;

    std::optional<std::string> defaultJournalPath;  // the machine's own when unset
    std::map<std::string, std::string> stateFiles;  // by name
    bool stateUnwritable = false;                   // every replace fails
    bool stateNotOwn = false;                       // every file there is another user's
    int replaces = 0;                               // replaces that succeeded
};
