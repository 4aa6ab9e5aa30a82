#include "platform/Desktop.h"

namespace platform {

namespace {

// The desktop shell backend gives these their Linux form (the sound theme and the
// desktop's opener); until it does, a check's sound and program launch do nothing here.
class PosixDesktop final : public Desktop {
public:
    void PlaySoundFile(const std::string&) override {}
    void ShellOpen(const std::string&, int) override {}
};

}  // namespace

Desktop& SystemDesktop()
{
    static PosixDesktop desktop;
    return desktop;
}

}  // namespace platform
