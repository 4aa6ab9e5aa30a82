#pragma once
// Process-wide start and end of the socket layer (Winsock 2.2 on Windows; nothing elsewhere).

namespace platform {

class Sockets {
public:
    virtual ~Sockets() = default;
    // Returns 0 on success, otherwise the platform's error code.
    virtual int Startup() = 0;
    virtual void Cleanup() = 0;
};

Sockets& SystemSockets();

}  // namespace platform
