/*
 * Starts and ends Winsock through one shared object; each Startup that returned 0 needs its own
 * Cleanup.
 */
#include "platform/Sockets.h"

#include <winsock2.h>

namespace platform {

namespace {

// Winsock 2.2 for the whole process.
class WinsockSockets final : public Sockets {
public:
    int Startup() override
    {
        WSADATA data;
        const int error = ::WSAStartup(MAKEWORD(2, 2), &data);
        if (error != 0)
            return error;
        // WSAStartup can succeed with a lower version than requested; that start is undone here,
        // so the caller owes no Cleanup after an error.
        if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
            ::WSACleanup();
            return WSAVERNOTSUPPORTED;
        }
        return 0;
    }

    void Cleanup() override { ::WSACleanup(); }
};

}  // namespace

Sockets& SystemSockets()
{
    static WinsockSockets sockets;
    return sockets;
}

}  // namespace platform
