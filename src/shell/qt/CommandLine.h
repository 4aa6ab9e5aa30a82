#pragma once
// The Linux program's command line, read before the toolkit starts so that answering it
// needs no display: its own --help and --version, and Qt's standard options, which
// QApplication takes as it starts. Any other word is refused. A command line with a word
// of the service without a desktop (--service, --check, --set-password,
// --set-smtp-password) is the service program's whole (shell/service/CommandLine.h).
#include <string>

namespace shell_qt {

struct CommandLine {
    enum Asks { Run, Help, Version, Refused, Service };
    Asks asks = Run;
    std::string refusal;  // why it is refused, a line for standard error
};

// argv as main has it. --help and --version win wherever they stand; otherwise the first
// word that is neither ours nor Qt's (or a Qt option without its value) is refused.
CommandLine ReadCommandLine(int argc, const char* const argv[]);

}  // namespace shell_qt
