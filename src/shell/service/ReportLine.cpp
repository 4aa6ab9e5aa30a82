#include "shell/service/ReportLine.h"

namespace shell_service {

std::string OneLine(const std::string& text)
{
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool control = byte < 0x20 || byte == 0x7f;
        // A break of \r\n is one space, not two.
        if (control && !line.empty() && line.back() == ' ')
            continue;
        line += control ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string ReportLine(const std::string& lead, const std::vector<std::string>& texts)
{
    std::string line = lead;
    const char* separator = "";
    for (const std::string& text : texts) {
        const std::string part = OneLine(text);
        if (part.empty())
            continue;
        line += separator + part;
        separator = ": ";
    }
    return line;
}

}  // namespace shell_service
