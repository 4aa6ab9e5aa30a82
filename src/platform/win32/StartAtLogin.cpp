#include "platform/StartAtLogin.h"

#include <windows.h>

#include <vector>

#include "platform/win32/FileErrors.h"
#include "platform/win32/RegistryKey.h"
#include "platform/win32/RunValue.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

class RunValue final : public StartAtLogin {
public:
    RunValue(RunValuePlace place, std::wstring program) : m_place(std::move(place)), m_program(std::move(program)) {}

    bool IsEnabled() override
    {
        OpenKey run;
        DWORD type = 0;
        DWORD size = 0;
        // Any failure to open or read counts as off. The size is in bytes and includes the
        // terminator: an empty string takes 2 and is off, a single letter takes 4 and is enough.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_place.runKey.c_str(), 0, KEY_QUERY_VALUE, run.Out()) !=
                ERROR_SUCCESS ||
            ::RegQueryValueExW(run.Get(), m_place.valueName.c_str(), nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS ||
            (type != REG_SZ && type != REG_EXPAND_SZ) || size < 2 * sizeof(wchar_t))
            return false;
        // Turned off in the Task Manager: 03 (or another odd first byte); 02 and 06 are on.
        OpenKey approved;
        BYTE state[12] = {};
        DWORD stateSize = sizeof state;
        // A missing key or value, another type, or data longer than the 12 bytes of state fails
        // this test and leaves the command on.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_place.approvedKey.c_str(), 0, KEY_QUERY_VALUE, approved.Out()) ==
                ERROR_SUCCESS &&
            ::RegQueryValueExW(approved.Get(), m_place.valueName.c_str(), nullptr, &type, state, &stateSize) ==
                ERROR_SUCCESS &&
            type == REG_BINARY && stateSize >= 1 && (state[0] & 1) != 0)
            return false;
        return true;
    }

    bool SetEnabled(bool enable, std::string& failure) override
    {
        // The Task Manager's switch goes either way: on, nothing holds the value back;
        // off, none is left behind to hold back a later one.
        if (!DeleteValue(m_place.approvedKey, failure))
            return false;
        // The approval value is gone by here; had its deletion failed, the Run value would still
        // be as it was.
        if (!enable)
            return DeleteValue(m_place.runKey, failure);
        OpenKey run;
        LONG result = ::RegCreateKeyExW(HKEY_CURRENT_USER, m_place.runKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                        nullptr, run.Out(), nullptr);
        if (result == ERROR_SUCCESS) {
            // The quotes keep a path with spaces in one piece. The size written is in bytes with
            // the terminator: a path of 10 characters is 12 with its quotes, 13 with the end, so
            // 26 bytes.
            const std::wstring quoted = L"\"" + m_program + L"\"";
            result = ::RegSetValueExW(run.Get(), m_place.valueName.c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(quoted.c_str()),
                                      static_cast<DWORD>((quoted.size() + 1) * sizeof(wchar_t)));
        }
        return Succeeded(result, m_place.runKey, failure);
    }

private:
    // A missing key and a missing value both count as deleted, so switching off twice succeeds and
    // failure stays untouched.
    bool DeleteValue(const std::wstring& key, std::string& failure)
    {
        OpenKey opened;
        LONG result = ::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, opened.Out());
        if (result == ERROR_SUCCESS)
            result = ::RegDeleteValueW(opened.Get(), m_place.valueName.c_str());
        return result == ERROR_FILE_NOT_FOUND || Succeeded(result, key, failure);
    }

    static bool Succeeded(LONG result, const std::wstring& key, std::string& failure)
    {
        if (result == ERROR_SUCCESS)
            return true;
        failure = "HKEY_CURRENT_USER\\" + Utf8Of(key) + ": " + FileErrorOf(static_cast<DWORD>(result)).cause;
        return false;
    }

    RunValuePlace m_place;
    std::wstring m_program;
};

std::wstring RunningProgram()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        // A path that fits is reported without its terminator, so its length is below the buffer's
        // size. A length equal to the size means it was cut, and the room grows from 260 to 520,
        // then 1040.
        if (length < path.size())
            return std::wstring(path.data(), length);
        path.resize(path.size() * 2);  // cut short: ask again with more room
    }
}

}  // namespace

RunValuePlace UserRunValuePlace()
{
    return {L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
            L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run", L"Quillbox"};
}

std::unique_ptr<StartAtLogin> CreateRunValue(RunValuePlace place, std::wstring program)
{
    return std::make_unique<RunValue>(std::move(place), std::move(program));
}

StartAtLogin& SystemStartAtLogin()
{
    // Built on the first call and kept until the program ends, so the executable's path is asked
    // for once.
    static const std::unique_ptr<StartAtLogin> value = CreateRunValue(UserRunValuePlace(), RunningProgram());
    return *value;
}

}  // namespace platform
