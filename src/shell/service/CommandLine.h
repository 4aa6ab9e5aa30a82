#pragma once
// The service program's command line, as `quillbox` hands it over:
//   quillbox --service                 the service: checks and forwards until SIGTERM
//   quillbox --service --check         one check of every mailbox, then the end
//   quillbox --set-password MAILBOX    a mailbox's password, stored protected
//   quillbox --set-smtp-password       the SMTP login's password, the same way
//   quillbox --help, --version
// --service may stand beside the others; --help and --version win wherever they stand.
#include <string>

namespace shell_service {

struct CommandLine {
    enum Asks { Run, Check, SetPassword, SetSmtpPassword, Help, Version, Refused };
    Asks asks = Run;
    std::string mailbox;  // SetPassword's
    std::string refusal;  // why it is refused, a line for standard error
};

// argv as main has it.
CommandLine ReadCommandLine(int argc, const char* const argv[]);

// The help that --help prints.
extern const char SERVICE_USAGE[];

}  // namespace shell_service
