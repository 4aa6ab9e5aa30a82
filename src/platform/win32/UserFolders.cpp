#include "platform/win32/UserFolders.h"

#include <windows.h>
#include <shlobj.h>

namespace platform {

std::wstring ProgramDataFolder()
{
    PWSTR found = nullptr;
    std::wstring folder;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &found) == S_OK)
        folder = std::wstring(found) + L"\\Quillbox";
    ::CoTaskMemFree(found);
    return folder;
}

}  // namespace platform
