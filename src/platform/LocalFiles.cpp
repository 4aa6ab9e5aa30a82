/*
 * Joins the Files interface to the file system: one stateless object makes closed streams and
 * readers and passes the other calls to the namespace's free functions.
 */
#include "platform/LocalFiles.h"

namespace platform {

namespace {

class LocalFiles final : public Files {
public:
    std::unique_ptr<JournalStream> NewJournalStream() override { return std::make_unique<LocalJournalStream>(); }
    std::unique_ptr<TextFileReader> NewTextFileReader() override { return std::make_unique<LocalTextFileReader>(); }
    // The platform:: qualifier matters: unqualified, the name would find this member first and the
    // call would recurse without end.
    void RemoveFile(const std::string& path) override { platform::RemoveFile(path); }
    std::string DefaultJournalPath() override { return platform::DefaultJournalPath(); }
    StateFile ReadStateFile(const std::string& name, std::size_t maxBytes) override
    {
        return platform::ReadStateFile(name, maxBytes);
    }
    bool ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure) override
    {
        return platform::ReplaceStateFile(name, bytes, failure);
    }
};

}  // namespace

Files& SystemFiles()
{
    // Built on the first call and shared by later callers.
    static LocalFiles files;
    return files;
}

}  // namespace platform
