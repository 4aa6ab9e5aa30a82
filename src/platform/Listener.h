#pragma once
// A listening socket on this machine's loopback, 127.0.0.1, at a port the system picks:
// where the browser brings back a sign-in's answer. Nothing from another machine can
// reach it. Every wait is bounded, and another thread can end it.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Connection.h"

namespace platform {

class LoopbackListener {
public:
    virtual ~LoopbackListener() = default;
    // Binds and listens; false with the OS number in error.
    virtual bool Listen(int& error) = 0;
    // The port it listens on, once it does.
    virtual std::uint16_t Port() const = 0;
    // The next connection made to it, connected, within timeoutMs; nullptr when none came
    // in time, on a failure, or once Abort was called.
    virtual std::unique_ptr<Connection> Accept(int timeoutMs) = 0;
    // From any thread: ends a wait in Accept at once, and every later one.
    virtual void Abort() = 0;
};

using ListenerFactory = std::function<std::unique_ptr<LoopbackListener>()>;

std::unique_ptr<LoopbackListener> CreateLoopbackListener();

}  // namespace platform
