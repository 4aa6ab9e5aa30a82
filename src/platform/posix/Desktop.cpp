#include "platform/Desktop.h"

#include "platform/posix/OwnFiles.h"
#include "platform/posix/ProcessLauncher.h"
#include "platform/posix/ProgramFiles.h"

namespace platform {

namespace {

const char kSoundPlayer[] = "quillbox-play-sound";

// The Linux desktop: each sound played by the program's sound player (libcanberra) in a
// process of its own, "Open" as the desktop does it. The show command has no meaning for
// a program started on Linux (its windows are the window manager's business).
class PosixDesktop final : public Desktop {
public:
    void PlaySoundFile(const std::string& path) override
    {
        // Only a player that is the program's own is run; the sound is the only loss
        // otherwise, as with any other sound that cannot play.
        OwnFile player;
        std::string why;
        int error = 0;
        if (OpenOwnFile(OwnFileFolder(HELPER_FOLDER_FROM_PROGRAM), kSoundPlayer, player, why))
            RunAndWait(player, {path}, error);
    }

    void ShellOpen(const std::string& file, int) override
    {
        int error = 0;
        OpenWithDesktop(file, error);
    }
};

}  // namespace

Desktop& SystemDesktop()
{
    static PosixDesktop desktop;
    return desktop;
}

}  // namespace platform
