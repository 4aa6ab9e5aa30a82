#pragma once
// The real test servers' settings: the file the test runner's fixtures write as they start
// the servers (QUILLBOX_TEST_<SET>_NAME=value lines), each value overridden by an
// environment variable of the same name (as `eval "$(scripts/servers.sh start ROOT)"`
// leaves them).
#include <cstdint>
#include <string>

// The value of a variable, "" when it has none.
std::string Variable(const char* name);

std::uint16_t Port(const char* name);

// Why the servers of set ("POP3", "SMTP" or "TLS") are not there for this test: "" when
// they are, else the reason to skip with.
std::string WhyNoServers(const char* set);
