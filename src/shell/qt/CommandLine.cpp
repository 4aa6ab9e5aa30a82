#include "shell/qt/CommandLine.h"

#include <cstring>

namespace shell_qt {

namespace {

// Qt's standard options (QApplication, QGuiApplication and the X11 platform), written
// with one dash or two. Each takes its value as the next word, or none; a few also take
// it after "=".
struct QtOption {
    const char* name;
    enum { Flag, Value, ValueOrEquals } takes;
};
const QtOption kQtOptions[] = {
    {"platform", QtOption::Value},         {"platformpluginpath", QtOption::Value},
    {"platformtheme", QtOption::Value},    {"plugin", QtOption::Value},
    {"qwindowgeometry", QtOption::Value},  {"geometry", QtOption::Value},
    {"qwindowtitle", QtOption::Value},     {"title", QtOption::Value},
    {"qwindowicon", QtOption::Value},      {"icon", QtOption::Value},
    {"session", QtOption::Value},          {"display", QtOption::Value},
    {"name", QtOption::Value},             {"visual", QtOption::Value},
    {"style", QtOption::ValueOrEquals},    {"stylesheet", QtOption::ValueOrEquals},
    {"qmljsdebugger", QtOption::ValueOrEquals},
    {"reverse", QtOption::Flag},           {"widgetcount", QtOption::Flag},
    {"nograb", QtOption::Flag},            {"dograb", QtOption::Flag},
    {"testability", QtOption::Flag},
};

// The words a Qt option at argv[i] spans (1 or 2); 0 when it is none of Qt's, -1 when its
// value is missing.
int QtOptionWords(int argc, const char* const argv[], int i)
{
    const char* word = argv[i];
    if (word[0] != '-')
        return 0;
    word += word[1] == '-' ? 2 : 1;
    for (const QtOption& option : kQtOptions) {
        const std::size_t length = std::strlen(option.name);
        if (std::strncmp(word, option.name, length) != 0)
            continue;
        if (word[length] == '\0')
            return option.takes == QtOption::Flag ? 1 : (i + 1 < argc ? 2 : -1);
        if (word[length] == '=' && option.takes == QtOption::ValueOrEquals)
            return 1;
    }
    return 0;
}

// A word of the service without a desktop, which takes the whole command line.
bool IsServiceWord(const char* word)
{
    for (const char* service : {"--service", "--check", "--set-password", "--set-smtp-password"}) {
        const std::size_t length = std::strlen(service);
        if (std::strncmp(word, service, length) == 0 && (word[length] == '\0' || word[length] == '='))
            return true;
    }
    return false;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const argv[])
{
    for (int i = 1; i < argc; ++i)
        if (IsServiceWord(argv[i]))
            return {CommandLine::Service, ""};
    CommandLine line;
    for (int i = 1; i < argc;) {
        const char* word = argv[i];
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0)
            return {CommandLine::Help, ""};
        if (std::strcmp(word, "--version") == 0)
            return {CommandLine::Version, ""};
        const int words = QtOptionWords(argc, argv, i);
        if (words > 0) {
            i += words;
            continue;
        }
        if (line.asks != CommandLine::Refused) {
            line.asks = CommandLine::Refused;
            line.refusal = words < 0 ? std::string("option '") + word + "' needs a value"
                                     : std::string("unknown option '") + word + "'";
        }
        ++i;
    }
    return line;
}

}  // namespace shell_qt
