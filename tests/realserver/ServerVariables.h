#pragma once
// The real servers' settings, as scripts/servers.sh exports them to the tests.
#include <cstdint>
#include <cstdlib>
#include <string>

// The value of an environment variable, "" when it is not set.
inline std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

inline std::uint16_t Port(const char* name) { return static_cast<std::uint16_t>(std::atoi(Variable(name).c_str())); }
