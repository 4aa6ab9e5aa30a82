#pragma once
// What both Wine test drivers do around a step: wait for what they look for, report it
// in one line, and turn the wide texts they read into UTF-8 for that line.
#include <windows.h>

#include <cstdio>
#include <string>

inline std::string Utf8(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), length, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// Polls test every 50 ms until it holds or ms have passed.
template <typename Test>
bool WaitFor(int ms, Test test)
{
    for (int waited = 0;; waited += 50) {
        if (test())
            return true;
        if (waited >= ms)
            return false;
        Sleep(50);
    }
}

// The step's exit code, after a line "ok: what" or "FAILED: what".
inline int Report(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    std::fflush(stdout);
    return ok ? 0 : 1;
}
