#pragma once
// What new mail does on a machine without a desktop: no sound (no one is there to hear
// it, and the loop must not wait for one to end), and the new-mail program started
// directly when it names a program; a document or a web address has no desktop to open
// it and is left alone.
#include <string>

#include "platform/Desktop.h"

namespace shell_service {

class ServiceDesktop final : public platform::Desktop {
public:
    void PlaySoundFile(const std::string&) override {}
    void ShellOpen(const std::string& file, int showCommand) override;
};

}  // namespace shell_service
