#include "platform/Instance.h"

#include <windows.h>

#include <mutex>
#include <thread>

#include "platform/win32/WideText.h"

namespace platform {

namespace {

// A named object of application in the user's own session ("Local\").
std::wstring ObjectName(const std::string& application, const char* what)
{
    std::string name = "Local\\Ferrowind." + application + "." + what;
    for (std::size_t i = 6; i < name.size(); ++i)
        if (name[i] == '\\')
            name[i] = '_';  // a backslash would name another namespace
    return Wide(name);
}

class MutexLock final : public InstanceLock {
public:
    MutexLock(HANDLE mutex, std::wstring requestName) : m_mutex(mutex), m_requestName(std::move(requestName)) {}
    ~MutexLock() override
    {
        StopListening();
        if (m_mutex != nullptr)
            ::CloseHandle(m_mutex);
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void ListenForSettingsRequests(std::function<void()> request) override
    {
        if (!request) {
            StopListening();
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_requestMutex);
            m_request = std::move(request);
        }
        if (!m_thread.joinable())
            StartListening();
    }

private:
    void StartListening()
    {
        if (m_mutex == nullptr)
            return;
        // An auto-reset event: each later start sets it once, and each wait takes it.
        m_requested = ::CreateEventW(nullptr, FALSE, FALSE, m_requestName.c_str());
        m_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_requested == nullptr || m_stop == nullptr) {
            CloseEvents();
            return;
        }
        m_thread = std::thread([this] { Serve(); });
    }

    void StopListening()
    {
        if (m_thread.joinable()) {
            ::SetEvent(m_stop);
            m_thread.join();
            CloseEvents();
        }
        const std::lock_guard<std::mutex> lock(m_requestMutex);
        m_request = nullptr;
    }

    void Serve()
    {
        const HANDLE events[] = {m_stop, m_requested};
        while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
            const std::lock_guard<std::mutex> lock(m_requestMutex);
            if (m_request)
                m_request();
        }
    }

    void CloseEvents()
    {
        for (HANDLE* event : {&m_requested, &m_stop}) {
            if (*event != nullptr)
                ::CloseHandle(*event);
            *event = nullptr;
        }
    }

    HANDLE m_mutex;
    std::wstring m_requestName;
    HANDLE m_requested = nullptr;  // set by a later start
    HANDLE m_stop = nullptr;
    std::thread m_thread;
    std::mutex m_requestMutex;  // held while the request runs, so that none runs once replaced
    std::function<void()> m_request;
};

}  // namespace

std::unique_ptr<InstanceLock> ClaimInstance(const std::string& application)
{
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, ObjectName(application, "instance").c_str());
    if (mutex == nullptr)
        return std::make_unique<MutexLock>(nullptr, L"");
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<MutexLock>(mutex, ObjectName(application, "settings"));
}

bool AskRunningInstanceForSettings(const std::string& application)
{
    // A named object of the user's own session, which carries no data: setting it is the
    // whole request.
    const HANDLE requested = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, ObjectName(application, "settings").c_str());
    if (requested == nullptr)
        return false;
    // The running one may bring its window to the front: this start is the one the user
    // just made, which Windows lets hand that on.
    ::AllowSetForegroundWindow(ASFW_ANY);
    const bool asked = ::SetEvent(requested) != FALSE;
    ::CloseHandle(requested);
    return asked;
}

}  // namespace platform
