#include "platform/Sockets.h"

namespace platform {

namespace {

// POSIX sockets need no process-wide start.
class PosixSockets final : public Sockets {
public:
    int Startup() override { return 0; }
    void Cleanup() override {}
};

}  // namespace

Sockets& SystemSockets()
{
    static PosixSockets sockets;
    return sockets;
}

}  // namespace platform
