#pragma once
// What the service asks of its event loop: timers, and calls handed to it from other
// threads (the checks' reports), all run on the loop's own thread.
#include <functional>

namespace shell_service {

class ServiceLoop {
public:
    virtual ~ServiceLoop() = default;
    // Timer id ticks every periodMs from now on (a running one starts afresh).
    virtual void SetTimer(unsigned id, unsigned periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // Runs call on the loop's thread soon; from any thread.
    virtual void Post(std::function<void()> call) = 0;
};

}  // namespace shell_service
