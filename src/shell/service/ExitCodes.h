#pragma once
// The service program's exit codes, as its manual page states them.

namespace shell_service {

constexpr int EXIT_DONE = 0;        // stopped by SIGTERM or SIGINT; --check: every mailbox logged in;
                                    // --set-password: stored
constexpr int EXIT_FAILED = 1;      // --check: a mailbox could not be checked; --set-password: not
                                    // stored; the service could not start
constexpr int EXIT_USAGE = 2;       // a command line it does not take
constexpr int EXIT_NO_MAILBOX = 3;  // the profile has no mailbox to check (--set-password: not the one named)
constexpr int EXIT_RUNNING = 4;     // Quillbox already runs for this user (the tray program or a service)

}  // namespace shell_service
