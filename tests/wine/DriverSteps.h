#pragma once
// The steps of the Wine GUI driver (Driver.cpp): what it is asked, what it answers, and
// what every step does around what it looks for: wait for it, and turn the wide texts it
// reads into UTF-8 for the answer.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

inline std::string Utf8(const std::wstring& text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), length, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

inline std::wstring Wide(const std::string& text, UINT codePage = CP_UTF8)
{
    const int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, out.data(), length);
    out.resize(out.size() - 1);
    return out;
}

// A step as asked: its name, then its arguments.
struct Step {
    std::vector<std::wstring> words;

    const std::wstring& Name() const { return words[0]; }
    std::size_t Arguments() const { return words.size() - 1; }
    std::wstring Text(std::size_t i) const { return i < words.size() ? words[i] : std::wstring(); }
    int Number(std::size_t i, int fallback) const { return i < words.size() ? _wtoi(words[i].c_str()) : fallback; }
};

// What a step saw: whether it held, and what it read or why not (lines of UTF-8).
struct Answer {
    bool ok = false;
    std::string text;
};

inline Answer Report(bool ok, const std::string& what) { return {ok, what}; }
inline Answer Value(const std::string& text) { return {true, text}; }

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

// Each file's steps: false when it knows no step of that name.
bool TrayStep(const Step& step, Answer& answer);
bool SheetStep(const Step& step, Answer& answer);
