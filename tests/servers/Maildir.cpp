#include "servers/Maildir.h"

#include "fakes/TempDir.h"

std::map<std::string, std::string> MaildirFiles(const std::filesystem::path& maildir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const char* folder : {"cur", "new", "tmp"}) {
        if (!fs::exists(maildir / folder))
            continue;
        for (const auto& entry : fs::directory_iterator(maildir / folder))
            files[std::string(folder) + "/" + entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    }
    return files;
}
