#pragma once
// The controls of a dialog, addressed by id.
#include <string>

namespace ui {

class Control;
class ComboBoxHost;
class ListViewHost;

constexpr int CHECK_CLEAR = 0;    // BST_UNCHECKED
constexpr int CHECK_CHECKED = 1;  // BST_CHECKED

// The user changed an edit's text: it reaches the dialog as OnCommand(id, EDIT_CHANGE).
// A backend may report the program's own changes too (Win32 does), so a dialog's answer
// to it must be the same whoever changed the text.
constexpr int EDIT_CHANGE = 0x300;  // EN_CHANGE
// A push button or check box was pressed: OnCommand(id, BUTTON_CLICKED).
constexpr int BUTTON_CLICKED = 0;  // BN_CLICKED

class DialogItems {
public:
    virtual ~DialogItems() = default;
    virtual std::string GetItemText(int id) = 0;
    virtual void SetItemText(int id, const std::string& text) = 0;
    virtual int GetCheck(int id) = 0;
    virtual void SetCheck(int id, int state) = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual void SetFocusItem(int id) = 0;
    // Selects the whole text of an edit (EM_SETSEL 0, -1).
    virtual void SelectItemText(int id) = 0;

    // Binds an object of ours to control id so that it answers the control's messages
    // (DDX_Control); the binding lasts as long as the window.
    virtual void AttachControl(int id, Control& control) = 0;

    // The list-view control id, for a CListCtrl to bind (DDX_Control); it lasts as long
    // as the window. None when id is not a list view or the backend has no lists.
    virtual ListViewHost* GetListView(int /*id*/) { return nullptr; }
    // The combo box control id, for a CComboBox to bind (DDX_Control); it lasts as long
    // as the window. None when id is not a combo box or the backend has none.
    virtual ComboBoxHost* GetComboBox(int /*id*/) { return nullptr; }
};

}  // namespace ui
