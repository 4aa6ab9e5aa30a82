/*
 * Turns each call into one synchronous window message to the combo control, folding negative
 * replies into ui::COMBO_NONE, or into 0 for the count. GetComboBox makes the wrapper at the first
 * request for an id and keeps it in m_combos, so later requests get the same object, still owned
 * by the window.
 */
#include "shell/win32/ComboBox.h"

#include <string>

#include "shell/win32/Text.h"
#include "shell/win32/Win32Window.h"

namespace shell_win32 {

namespace {

// CB_ERR and CB_ERRSPACE both mean no item.
int Index(LRESULT result) { return result < 0 ? ui::COMBO_NONE : static_cast<int>(result); }

}  // namespace

int Win32ComboBox::AddString(const std::string& text)
{
    const std::wstring wide = Widen(text);
    return Index(::SendMessageW(m_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

int Win32ComboBox::GetCount() const
{
    const LRESULT count = ::SendMessageW(m_combo, CB_GETCOUNT, 0, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

int Win32ComboBox::GetCurSel() const { return Index(::SendMessageW(m_combo, CB_GETCURSEL, 0, 0)); }

// CB_SETCURSEL with -1 (or any index past the items) clears the selection and gives CB_ERR.
int Win32ComboBox::SetCurSel(int index)
{
    return Index(::SendMessageW(m_combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

void Win32ComboBox::ResetContent() { ::SendMessageW(m_combo, CB_RESETCONTENT, 0, 0); }

ui::ComboBoxHost* Win32Window::GetComboBox(int id)
{
    std::unique_ptr<Win32ComboBox>& combo = m_combos[id];
    // A control that isn't found leaves its slot empty, so the next call looks for it again.
    if (!combo) {
        const HWND control = ::GetDlgItem(m_hwnd, id);
        if (control == nullptr)
            return nullptr;
        combo = std::make_unique<Win32ComboBox>(control);
    }
    return combo.get();
}

}  // namespace shell_win32
