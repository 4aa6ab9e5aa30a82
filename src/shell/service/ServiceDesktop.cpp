#include "shell/service/ServiceDesktop.h"

#include "platform/posix/ProcessLauncher.h"

namespace shell_service {

void ServiceDesktop::ShellOpen(const std::string& file, int)
{
    const std::string program = platform::ProgramOf(file);
    int error = 0;
    if (!program.empty())
        platform::StartDetached(program, {}, error);
}

}  // namespace shell_service
