// The service program itself, with no mail server: it maps no toolkit library (started
// as `quillbox --service`, the desktop program's process becomes it, under the same id),
// and a second start while it runs finds it running and says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shell/service/ServiceProcess.h"

using ::testing::HasSubstr;

namespace {

// What /proc/pid/maps names of the libraries a desktop's toolkit would bring.
std::vector<std::string> ToolkitLibrariesMapped(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);)
        for (const char* library : {"libQt", "libxcb", "libX11", "libwayland", "libgtk", "libGL", "libEGL", "libxkbcommon",
                                    "libfontconfig", "libfreetype", "qt6/plugins"})
            if (line.find(library) != std::string::npos)
                found.push_back(line);
    return found;
}

std::string ExecutableOf(pid_t pid)
{
    char target[4096];
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

TEST(ServiceProgram, MapsNoToolkitLibraryAndIsTheOneInstanceOfItsUser)
{
    ServiceHome home;
    // A server where nothing listens: the service runs on, saying so.
    home.WriteProfile("[Setting]\nserver=127.0.0.1\nportPOP=1\nuser=me\npass=secret\ntimeout=60000\n");
    ServiceProcess service;
    ASSERT_TRUE(service.Start(home, {"--service"}));
    ASSERT_TRUE(service.WaitForError("me@127.0.0.1: Cannot connect to POP3 server 127.0.0.1 on port 1", 10000))
        << service.Errors();
    EXPECT_THAT(ExecutableOf(service.Pid()), HasSubstr("/quillbox-service")) << "the same process, become the service";
    EXPECT_EQ(ToolkitLibrariesMapped(service.Pid()), std::vector<std::string>{});

    ServiceProcess second;
    ASSERT_TRUE(second.Start(home, {"--service"}));
    EXPECT_EQ(second.Wait(10000), 4);
    EXPECT_EQ(second.Errors(), "Quillbox is already running.\n");

    service.Signal(SIGINT);
    EXPECT_EQ(service.Wait(5000), 0);
    EXPECT_THAT(service.Errors(), HasSubstr("\nQuillbox stopped\n"));
}

}  // namespace
