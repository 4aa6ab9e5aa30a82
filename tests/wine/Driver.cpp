// The Wine GUI driver: one process beside a running quillbox.exe that drives it and reports
// what it sees, a step at a time, for the scenario runner (tests/gui/wine.py). It reads one
// step a line from stdin, its name and arguments separated by tabs (UTF-8), and answers
// each with one line: "ok" or "FAILED", a tab, and what it read or why not, its backslashes
// and line ends written \\ and \n. With a step on its command line instead, it does that one
// step, writes "ok: ..." or "FAILED: ...", and exits with 0 or 1.
//
// Steps of the profile and of files (the tray's in TraySteps.cpp, the windows' in
// SheetSteps.cpp):
//   profile-clear           removes the program's whole profile from the registry
//   seed NAME sz|dword VALUE  sets a value of the profile's Setting key
//   stored NAME             a value of that key: a number as 0x..., a text as it is
//   file PATH               "present" or "absent"
//   wait-file PATH MS       the file is there
//   file-rows PATH          the lines of a Windows-1251 text file, one per line after "|"
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "DriverSteps.h"

namespace {

const wchar_t kProfile[] = L"Software\\Ferrowind\\quillbox";
const wchar_t kSettings[] = L"Software\\Ferrowind\\quillbox\\Setting";

bool ProfileStep(const Step& step, Answer& answer)
{
    const std::wstring& name = step.Name();
    const std::wstring value = step.Text(1);
    if (name == L"profile-clear") {
        const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kProfile);
        answer = Report(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND, "the profile is empty");
    } else if (name == L"seed") {
        HKEY key = nullptr;
        LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        const std::wstring data = step.Text(3);
        if (status == ERROR_SUCCESS && step.Text(2) == L"dword") {
            const DWORD number = std::wcstoul(data.c_str(), nullptr, 10);
            status = RegSetValueExW(key, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else if (status == ERROR_SUCCESS) {
            status = RegSetValueExW(key, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        }
        if (key != nullptr)
            RegCloseKey(key);
        answer = Report(status == ERROR_SUCCESS, Utf8(value) + " = [" + Utf8(data) + "]");
    } else if (name == L"stored") {
        DWORD type = 0, size = 0;
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kSettings, value.c_str(), RRF_RT_ANY, &type, nullptr, &size);
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        if (status == ERROR_SUCCESS)
            status = RegGetValueW(HKEY_CURRENT_USER, kSettings, value.c_str(), RRF_RT_ANY, &type, data.data(), &size);
        if (status != ERROR_SUCCESS) {
            answer = Report(false, "no value " + Utf8(value));
        } else if (type == REG_DWORD) {
            char number[16];
            std::snprintf(number, sizeof number, "0x%lx", *reinterpret_cast<const unsigned long*>(data.data()));
            answer = Value(number);
        } else if (type == REG_SZ) {
            answer = Value(Utf8(data.c_str()));
        } else {
            answer = Report(false, Utf8(value) + " is of type " + std::to_string(type));
        }
    } else if (name == L"file") {
        answer = Value(GetFileAttributesW(value.c_str()) != INVALID_FILE_ATTRIBUTES ? "present" : "absent");
    } else if (name == L"wait-file") {
        const bool ok = WaitFor(step.Number(2, 5000), [&] { return GetFileAttributesW(value.c_str()) != INVALID_FILE_ATTRIBUTES; });
        answer = Report(ok, Utf8(value) + " is there");
    } else if (name == L"file-rows") {
        std::ifstream in(value.c_str(), std::ios::binary);
        if (!in) {
            answer = Report(false, "cannot read " + Utf8(value));
        } else {
            std::string rows, line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                rows += (rows.empty() ? "|" : "\n|") + Utf8(Wide(line, 1251));
            }
            answer = Value(rows);
        }
    } else {
        return false;
    }
    return true;
}

Step Parse(const std::string& line)
{
    Step step;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        step.words.push_back(Wide(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            return step;
        start = tab + 1;
    }
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

Answer Run(const Step& step)
{
    Answer answer;
    if (!TrayStep(step, answer) && !SheetStep(step, answer) && !ProfileStep(step, answer))
        answer = Report(false, "no step " + Utf8(step.Name()));
    return answer;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1) {
        const Answer answer = Run(Step{std::vector<std::wstring>(argv + 1, argv + argc)});
        std::printf("%s: %s\n", answer.ok ? "ok" : "FAILED", answer.text.c_str());
        return answer.ok ? 0 : 1;
    }
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    std::string line;
    for (int c; (c = std::getchar()) != EOF;) {
        if (c != '\n') {
            if (c != '\r')
                line += static_cast<char>(c);
            continue;
        }
        const Answer answer = Run(Parse(line));
        line.clear();
        std::printf("%s\t%s\n", answer.ok ? "ok" : "FAILED", Escaped(answer.text).c_str());
        std::fflush(stdout);
    }
    return 0;
}
