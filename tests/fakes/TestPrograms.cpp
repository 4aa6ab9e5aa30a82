/*
 * Asks the system for the running executable's path and replaces the file name in it.
 */
#include "fakes/TestPrograms.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/WideText.h"
#else
#include <climits>
#include <unistd.h>
#endif

std::string TestProgramPath(const std::string& name)
{
#ifdef _WIN32
    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(sizeof path / sizeof path[0]));
    std::string self = platform::Utf8Of(std::wstring(path, length));
    return self.substr(0, self.find_last_of("\\/") + 1) + name + ".exe";
#else
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the string; a failure
    // (-1) gives an empty one.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    // With no slash, npos + 1 wraps to 0 and the bare name is returned.
    return self.substr(0, self.find_last_of('/') + 1) + name;
#endif
}
