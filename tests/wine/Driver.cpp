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
//   seed NAME sz|dword VALUE [SECTION]  sets a value of the profile's key SECTION (Setting)
//   stored NAME [SECTION]   a value of that key: a number as 0x..., a text as it is
//   sections                the profile's keys, one per line
//   registry KEY NAME       a value under HKEY_CURRENT_USER\KEY, as stored gives it (bytes
//                           in hexadecimal), or "absent"
//   registry-set KEY NAME sz|dword|binary VALUE  sets that value (bytes in hexadecimal)
//   file PATH               "present" or "absent"
//   wait-file PATH MS       the file is there
//   file-rows PATH          the lines of a Windows-1251 text file, one per line after "|"
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DriverSteps.h"

namespace {

const wchar_t kProfile[] = L"Software\\Ferrowind\\quillbox";

// The key of a section of the profile; Setting for none.
std::wstring SectionKey(const std::wstring& section)
{
    return std::wstring(kProfile) + L"\\" + (section.empty() ? L"Setting" : section);
}

// Sets value name under HKEY_CURRENT_USER\key: a number of type "dword", bytes in
// hexadecimal of type "binary", a text otherwise.
LSTATUS SetValue(const wchar_t* key, const std::wstring& name, const std::wstring& type, const std::wstring& data)
{
    HKEY opened = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    if (type == L"dword") {
        const DWORD number = std::wcstoul(data.c_str(), nullptr, 10);
        status = RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else if (type == L"binary") {
        std::vector<BYTE> bytes;
        for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            bytes.push_back(static_cast<BYTE>(std::wcstoul(data.substr(i, 2).c_str(), nullptr, 16)));
        status = RegSetValueExW(opened, name.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    } else {
        status = RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(opened);
    return status;
}

// Value name under HKEY_CURRENT_USER\key: a number as 0x..., a text as it is, bytes in
// hexadecimal; with orAbsent, "absent" when there is no such value.
Answer ReadValue(const wchar_t* key, const std::wstring& name, bool orAbsent)
{
    DWORD type = 0, size = 0;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_ANY, &type, nullptr, &size);
    if (orAbsent && status == ERROR_FILE_NOT_FOUND)
        return Value("absent");
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (status == ERROR_SUCCESS)
        status = RegGetValueW(HKEY_CURRENT_USER, key, name.c_str(), RRF_RT_ANY, &type, data.data(), &size);
    if (status != ERROR_SUCCESS)
        return Report(false, "no value " + Utf8(name));
    if (type == REG_DWORD) {
        char number[16];
        std::snprintf(number, sizeof number, "0x%lx", *reinterpret_cast<const unsigned long*>(data.data()));
        return Value(number);
    }
    if (type == REG_SZ)
        return Value(Utf8(reinterpret_cast<const wchar_t*>(data.data())));
    if (type == REG_BINARY) {
        std::string hex;
        for (DWORD i = 0; i < size; ++i) {
            char byte[3];
            std::snprintf(byte, sizeof byte, "%02x", data[i]);
            hex += byte;
        }
        return Value(hex);
    }
    return Report(false, Utf8(name) + " is of type " + std::to_string(type));
}

bool ProfileStep(const Step& step, Answer& answer)
{
    const std::wstring& name = step.Name();
    const std::wstring value = step.Text(1);
    if (name == L"profile-clear") {
        const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kProfile);
        answer = Report(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND, "the profile is empty");
    } else if (name == L"seed") {
        const LSTATUS status = SetValue(SectionKey(step.Text(4)).c_str(), value, step.Text(2), step.Text(3));
        answer = Report(status == ERROR_SUCCESS, Utf8(value) + " = [" + Utf8(step.Text(3)) + "]");
    } else if (name == L"stored") {
        answer = ReadValue(SectionKey(step.Text(2)).c_str(), value, false);
    } else if (name == L"sections") {
        HKEY profile = nullptr;
        std::string sections;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kProfile, 0, KEY_READ, &profile) == ERROR_SUCCESS) {
            wchar_t key[256];
            for (DWORD i = 0, size = 256; RegEnumKeyExW(profile, i, key, &size, nullptr, nullptr, nullptr, nullptr) ==
                                          ERROR_SUCCESS;
                 ++i, size = 256)
                sections += (sections.empty() ? "" : "\n") + Utf8(key);
            RegCloseKey(profile);
        }
        answer = Value(sections);
    } else if (name == L"registry") {
        answer = ReadValue(value.c_str(), step.Text(2), true);
    } else if (name == L"registry-set") {
        const LSTATUS status = SetValue(value.c_str(), step.Text(2), step.Text(3), step.Text(4));
        answer = Report(status == ERROR_SUCCESS, Utf8(value) + "\\" + Utf8(step.Text(2)) + " = [" + Utf8(step.Text(4)) + "]");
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

// A word of a step as the scenario escaped it: "\\" a backslash, "\n" a line feed.
std::string Unescaped(const std::string& word)
{
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] == '\\' && i + 1 < word.size()) {
            out += word[i + 1] == 'n' ? '\n' : word[i + 1];
            ++i;
        } else {
            out += word[i];
        }
    }
    return out;
}

Step Parse(const std::string& line)
{
    Step step;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        step.words.push_back(
            Wide(Unescaped(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start))));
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
