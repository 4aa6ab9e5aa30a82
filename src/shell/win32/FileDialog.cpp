// The file-open dialog (GetOpenFileName), owned by the window that asks for it.
#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "shell/win32/Text.h"
#include "shell/win32/Win32Window.h"

namespace shell_win32 {

bool Win32Window::RunFileDialog(const ui::FileDialogRequest& request, std::string& path)
{
    // "Text|*.txt||" as the NUL-separated list the dialog takes, ended by two NULs.
    std::wstring filter;
    for (const ui::FileFilter& pair : ui::ParseFileFilter(request.filter)) {
        filter += Widen(pair.text);
        filter.push_back(L'\0');
        filter += Widen(pair.pattern);
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    const std::wstring extension = Widen(request.defaultExt);
    std::vector<wchar_t> file(32768, L'\0');  // room for a long path
    const std::wstring initial = Widen(request.fileName);
    initial.copy(file.data(), file.size() - 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_hwnd;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = request.flags | OFN_EXPLORER;
    const BOOL chosen = request.open ? ::GetOpenFileNameW(&dialog) : ::GetSaveFileNameW(&dialog);
    if (!chosen)
        return false;
    path = Narrow(file.data());
    return true;
}

}  // namespace shell_win32
