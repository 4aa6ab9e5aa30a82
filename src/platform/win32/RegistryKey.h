#pragma once
// A registry key closed when it goes out of scope.
#include <windows.h>

namespace platform {

class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (m_key)
            ::RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

}  // namespace platform
