#pragma once
// A dialog's combo box control (COMBOBOX) as the ui/ combo box the program fills.
#include <windows.h>

#include "ui/ComboBox.h"

namespace shell_win32 {

class Win32ComboBox final : public ui::ComboBoxHost {
public:
    explicit Win32ComboBox(HWND combo) : m_combo(combo) {}

    int AddString(const std::string& text) override;
    int GetCount() const override;
    int GetCurSel() const override;
    int SetCurSel(int index) override;
    void ResetContent() override;

private:
    HWND m_combo;
};

}  // namespace shell_win32
