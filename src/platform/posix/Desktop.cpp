#include "platform/Desktop.h"

#include <cerrno>
#include <cstring>

#include "base/Cp1251.h"
#include "platform/posix/ProcessLauncher.h"
#include "platform/posix/SoundPlayer.h"

namespace platform {

namespace {

const char kSoundProcessOption[] = "--play-sound-process";
// The program itself, whatever its file is called now (even after an upgrade replaced it).
const char kThisProgram[] = "/proc/self/exe";
// Set once main has offered to answer the sound process's call.
bool soundProcessAnswered = false;

int SoundProcessExitCode(SoundResult result)
{
    switch (result) {
    case SoundResult::Played:
        return 0;
    case SoundResult::PlayedEvent:
        return 1;
    default:
        return 2;
    }
}

// The Linux desktop: sounds through libcanberra (in a process of their own where main
// answers its call), "Open" as the desktop does it. Texts arrive in Windows-1251 and
// become UTF-8 paths here. The show command has no meaning for a program started on
// Linux (its windows are the window manager's business).
class PosixDesktop final : public Desktop {
public:
    void PlaySoundFile(const std::string& path) override
    {
        const std::string file = Cp1251ToUtf8(path);
        int error = 0;
        // A process that could not be started at all: the sound is played here instead.
        if (!soundProcessAnswered ||
            (RunAndWait(kThisProgram, {kSoundProcessOption, file}, error) < 0 && error != ECHILD))
            PlaySoundSynchronously(file, error);
    }

    void ShellOpen(const std::string& file, int) override
    {
        int error = 0;
        OpenWithDesktop(Cp1251ToUtf8(file), error);
    }
};

}  // namespace

bool AnswerSoundProcessCall(int argc, char* argv[], int& exitCode)
{
    soundProcessAnswered = true;
    if (argc != 3 || std::strcmp(argv[1], kSoundProcessOption) != 0)
        return false;
    int error = 0;
    exitCode = SoundProcessExitCode(PlaySoundSynchronously(argv[2], error));
    return true;
}

Desktop& SystemDesktop()
{
    static PosixDesktop desktop;
    return desktop;
}

}  // namespace platform
