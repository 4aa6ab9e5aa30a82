#include "journal/FileErrorMessage.h"

#include "base/Cp1251.h"
#include "base/Format.h"

const char* const FILE_ERROR_CAPTION = "Quillbox";

std::string FileErrorMessage(const std::string& path, const platform::FileError& error)
{
    // System texts often end in a full stop or a line end; the sentence adds its own.
    std::string cause = error.cause;
    while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ' || cause.back() == '\r' || cause.back() == '\n'))
        cause.pop_back();
    if (cause.empty())
        cause = W1251("неизвестная ошибка");
    return W1251("Не удалось открыть файл журнала \"") + path + "\": " + cause +
           StrFormat(" (%s %d).", W1251("ошибка").c_str(), error.number);
}
