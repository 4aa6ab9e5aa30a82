#pragma once
// The process-wide socket start-up, counted; Startup returns startupResult.
#include "platform/Sockets.h"

class FakeSockets final : public platform::Sockets {
public:
    int Startup() override
    {
        ++startups;
        return startupResult;
    }
    void Cleanup() override { ++cleanups; }

    int startupResult = 0;
    int startups = 0;
    int cleanups = 0;
};
