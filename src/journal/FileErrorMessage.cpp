#include "journal/FileErrorMessage.h"

#include "base/Format.h"
#include "text/Texts.h"

const char* const FILE_ERROR_CAPTION = "Quillbox";

std::string FileErrorMessage(const std::string& path, const platform::FileError& error)
{
    // System texts often end in a full stop or a line end; the sentence adds its own.
    std::string cause = error.cause;
    while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ' || cause.back() == '\r' || cause.back() == '\n'))
        cause.pop_back();
    if (cause.empty())
        cause = Text(TXT_UNKNOWN_ERROR);
    return StrFormat(Text(TXT_JOURNAL_OPEN_FAILED).c_str(), path.c_str(), cause.c_str(), error.number);
}
