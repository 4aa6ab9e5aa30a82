/*
 * Turns a Win32 error number into a FileError that has a message even when the system knows none.
 */
#include "platform/win32/FileErrors.h"

#include <string>

#include "platform/win32/WideText.h"

namespace platform {

FileError FileErrorOf(DWORD number)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the call stores a pointer to its own buffer in text, hence the cast and
    // the LocalFree below.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, number,
        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr)
        message = Utf8Of(std::wstring(text, length));
    if (text != nullptr)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    // An unknown number, say 99999, gives "error 99999".
    if (message.empty())
        message = "error " + std::to_string(number);
    return FileError{static_cast<int>(number), message};
}

}  // namespace platform
