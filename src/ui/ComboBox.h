#pragma once
// A drop-down list combo box, as the program fills it: one bound to a dialog's control
// with DDX_Control, its operations forwarded to the backend's combo box. The user's
// choice reaches the dialog as OnCommand(id, COMBO_SELCHANGE); choosing by the program
// (SetCurSel) sends no notification.
#include <string>

namespace ui {

constexpr int COMBO_SELCHANGE = 1;  // CBN_SELCHANGE
constexpr int COMBO_NONE = -1;      // CB_ERR: no item, or no selection

// The backend's combo box. Items keep the order they are added in.
class ComboBoxHost {
public:
    virtual ~ComboBoxHost() = default;
    // The new item's index, or COMBO_NONE.
    virtual int AddString(const std::string& text) = 0;  // CB_ADDSTRING (the box is not sorted)
    virtual int GetCount() const = 0;                    // CB_GETCOUNT
    virtual int GetCurSel() const = 0;                   // CB_GETCURSEL: COMBO_NONE when none is selected
    // Selects item index; an index outside the items clears the selection and gives
    // COMBO_NONE (CB_SETCURSEL).
    virtual int SetCurSel(int index) = 0;
    virtual void ResetContent() = 0;                     // CB_RESETCONTENT
};

class CComboBox {
public:
    void Attach(ComboBoxHost* host) { m_pCombo = host; }
    ComboBoxHost* Host() const { return m_pCombo; }

    // Each does nothing (or gives COMBO_NONE / 0) while no control is bound.
    int AddString(const std::string& text);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    void ResetContent();

private:
    ComboBoxHost* m_pCombo = nullptr;
};

}  // namespace ui
