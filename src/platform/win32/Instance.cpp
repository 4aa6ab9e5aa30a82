/*
 * Lets one instance per session run by holding a named mutex: the name's existence is the claim,
 * and the mutex is never waited on. The claim lasts as long as the returned lock.
 */
#include "platform/Instance.h"

#include <windows.h>

namespace platform {

namespace {

class MutexLock final : public InstanceLock {
public:
    explicit MutexLock(HANDLE mutex) : m_mutex(mutex) {}
    ~MutexLock() override
    {
        if (m_mutex != nullptr)
            ::CloseHandle(m_mutex);
    }

private:
    HANDLE m_mutex;
};

}  // namespace

std::unique_ptr<InstanceLock> ClaimInstance(const std::string& application)
{
    // "Local\" is the namespace of the user's own session.
    std::string name = "Local\\Ferrowind." + application + ".instance";
    // Index 6 is just past the prefix's own backslash, which must stay.
    for (std::size_t i = 6; i < name.size(); ++i)
        if (name[i] == '\\')
            name[i] = '_';  // a backslash would name another namespace
    const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    // A lock without a handle lets the program start unguarded; a null result is kept for "already
    // running".
    if (mutex == nullptr)
        return std::make_unique<MutexLock>(nullptr);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexLock>(mutex);
}

}  // namespace platform
