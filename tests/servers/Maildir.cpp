/*
 * Turns delivered mail into plain values that compare with ==: maildir files into a map, a text
 * into its LF form, a delivered copy into what follows its trace headers.
 */
#include "servers/Maildir.h"

#include "fakes/TempDir.h"

std::map<std::string, std::string> MaildirFiles(const std::filesystem::path& maildir)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const char* folder : {"cur", "new", "tmp"}) {
        if (!fs::exists(maildir / folder))
            continue;
        // The folder is part of the key, so files of the same name in cur and new stay apart.
        for (const auto& entry : fs::directory_iterator(maildir / folder))
            files[std::string(folder) + "/" + entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    }
    return files;
}

std::string LineFeeds(const std::string& text)
{
    std::string lf;
    // A CR goes only when an LF follows at once; a lone CR, or one at the very end, stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    return lf;
}

std::string WithoutTraceHeaders(const std::string& file, std::string* recipient)
{
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = file.find('\n', at);
        if (end == std::string::npos)
            return file.substr(at);
        const std::string line = file.substr(at, end - at);
        // 15 is the length of the prefix with its space. Without such a line recipient keeps its
        // old value.
        if (recipient != nullptr && line.rfind("X-Original-To: ", 0) == 0)
            *recipient = line.substr(15);
        const bool trace = line.rfind("Return-Path:", 0) == 0 || line.rfind("X-Original-To:", 0) == 0 ||
                           line.rfind("Delivered-To:", 0) == 0 || line.rfind("Received:", 0) == 0 ||
                           line.rfind("\t", 0) == 0 || line.rfind(" ", 0) == 0;
        if (!trace)
            return file.substr(at);
        at = end + 1;
    }
}
