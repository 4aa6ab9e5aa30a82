#include "platform/LocalFiles.h"

namespace platform {

namespace {

class LocalFiles final : public Files {
public:
    std::unique_ptr<JournalStream> NewJournalStream() override { return std::make_unique<LocalJournalStream>(); }
    std::unique_ptr<TextFileReader> NewTextFileReader() override { return std::make_unique<LocalTextFileReader>(); }
    void RemoveFile(const std::string& path) override { platform::RemoveFile(path); }
    std::string DefaultJournalPath() override { return platform::DefaultJournalPath(); }
};

}  // namespace

Files& SystemFiles()
{
    static LocalFiles files;
    return files;
}

}  // namespace platform
