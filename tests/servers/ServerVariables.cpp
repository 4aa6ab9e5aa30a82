/*
 * Looks up test server settings by name and gives them as text, as a port number or as a reason to
 * skip a test. Variable asks the process environment first and falls back to the map FromFile
 * parses from the settings file. Port and WhyNoServers both go through Variable, so an exported
 * value overrides the file for them too.
 */
#include "servers/ServerVariables.h"

#include <cstdlib>
#include <fstream>
#include <map>

#ifdef _WIN32
#include "platform/win32/WideText.h"
#endif

namespace {

const std::map<std::string, std::string>& FromFile()
{
    // Parsed once, on the first lookup the environment cannot answer; a file that cannot be opened
    // gives an empty map.
    static const std::map<std::string, std::string> values = [] {
        std::map<std::string, std::string> read;
        std::ifstream in(QUILLBOX_TEST_SERVERS_FILE);
        std::string line;
        while (std::getline(in, line)) {
            // Only the first '=' splits, so a value may contain more of them.
            const std::size_t equals = line.find('=');
            if (equals != std::string::npos)
                read[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return read;
    }();
    return values;
}

}  // namespace

std::string Variable(const char* name)
{
#ifdef _WIN32
    // In UTF-8, as the file has it: the narrow environment is in the ANSI code page.
    if (const wchar_t* value = ::_wgetenv(platform::Wide(name).c_str()))
        return platform::Utf8Of(value);
#else
    if (const char* value = std::getenv(name))
        return value;
#endif
    const auto found = FromFile().find(name);
    return found != FromFile().end() ? found->second : "";
}

// An unset variable gives port 0.
std::uint16_t Port(const char* name) { return static_cast<std::uint16_t>(std::atoi(Variable(name).c_str())); }

std::string WhyNoServers(const char* set)
{
    const std::string prefix = std::string("QUILLBOX_TEST_") + set + "_";
    const std::string unavailable = Variable((prefix + "UNAVAILABLE").c_str());
    if (!unavailable.empty())
        return std::string("the ") + set + " test servers cannot run here: " + unavailable;
    // A variable each set writes as it starts: the TLS servers' CA, the others' host.
    if (Variable((prefix + (std::string(set) == "TLS" ? "CA" : "HOST")).c_str()).empty())
        return std::string("no ") + set + " test servers in " + QUILLBOX_TEST_SERVERS_FILE +
               ": ctest starts them, or export what scripts/servers.sh start ROOT prints";
    return "";
}
