#pragma once
// Dialog templates described once, in portable code: the window and its controls with
// ids, kinds, texts, positions and sizes in dialog units, and styles. The Win32 backend
// builds real dialog templates from them; another toolkit places its widgets by them.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Types.h"

namespace ui {

// Window styles, with the Windows values.
constexpr std::uint32_t STYLE_POPUP = 0x80000000;    // WS_POPUP
constexpr std::uint32_t STYLE_CHILD = 0x40000000;    // WS_CHILD
constexpr std::uint32_t STYLE_VISIBLE = 0x10000000;  // WS_VISIBLE
constexpr std::uint32_t STYLE_DISABLED = 0x08000000; // WS_DISABLED
constexpr std::uint32_t STYLE_CAPTION = 0x00C00000;  // WS_CAPTION
constexpr std::uint32_t STYLE_BORDER = 0x00800000;   // WS_BORDER
constexpr std::uint32_t STYLE_VSCROLL = 0x00200000;  // WS_VSCROLL
constexpr std::uint32_t STYLE_SYSMENU = 0x00080000;  // WS_SYSMENU
constexpr std::uint32_t STYLE_GROUP = 0x00020000;    // WS_GROUP
constexpr std::uint32_t STYLE_TABSTOP = 0x00010000;  // WS_TABSTOP
// Dialog styles.
constexpr std::uint32_t DIALOG_SETFONT = 0x40;       // DS_SETFONT
constexpr std::uint32_t DIALOG_MODALFRAME = 0x80;    // DS_MODALFRAME
constexpr std::uint32_t DIALOG_CENTER = 0x800;       // DS_CENTER
// Static control styles.
constexpr std::uint32_t STATIC_LEFT = 0x0;           // SS_LEFT
constexpr std::uint32_t STATIC_CENTER = 0x1;         // SS_CENTER
constexpr std::uint32_t STATIC_BITMAP = 0xE;         // SS_BITMAP
constexpr std::uint32_t STATIC_NOTIFY = 0x100;       // SS_NOTIFY
constexpr std::uint32_t STATIC_CENTERIMAGE = 0x200;  // SS_CENTERIMAGE
// Edit control styles.
constexpr std::uint32_t EDIT_PASSWORD = 0x20;        // ES_PASSWORD
constexpr std::uint32_t EDIT_AUTOHSCROLL = 0x80;     // ES_AUTOHSCROLL
// Button styles.
constexpr std::uint32_t BUTTON_PUSH = 0x0;           // BS_PUSHBUTTON
constexpr std::uint32_t BUTTON_DEFPUSH = 0x1;        // BS_DEFPUSHBUTTON
constexpr std::uint32_t BUTTON_AUTOCHECKBOX = 0x3;   // BS_AUTOCHECKBOX
constexpr std::uint32_t BUTTON_MULTILINE = 0x2000;   // BS_MULTILINE
// Combo box styles.
constexpr std::uint32_t COMBO_DROPDOWNLIST = 0x3;    // CBS_DROPDOWNLIST: a choice among the items, no typing
// List view styles.
constexpr std::uint32_t LIST_REPORT = 0x1;           // LVS_REPORT
constexpr std::uint32_t LIST_SINGLESEL = 0x4;        // LVS_SINGLESEL
constexpr std::uint32_t LIST_SHOWSELALWAYS = 0x8;    // LVS_SHOWSELALWAYS
constexpr std::uint32_t LIST_NOCOLUMNHEADER = 0x4000;  // LVS_NOCOLUMNHEADER
// Extended styles.
constexpr std::uint32_t EXSTYLE_DLGMODALFRAME = 0x1;     // WS_EX_DLGMODALFRAME
constexpr std::uint32_t EXSTYLE_CLIENTEDGE = 0x200;      // WS_EX_CLIENTEDGE
constexpr std::uint32_t EXSTYLE_STATICEDGE = 0x20000;    // WS_EX_STATICEDGE
constexpr std::uint32_t EXSTYLE_APPWINDOW = 0x40000;     // WS_EX_APPWINDOW

// The id of controls that are never addressed (labels).
constexpr int ID_STATIC = -1;

// A combo box's cy is the height of the box with its list dropped down; the closed box is
// as high as its font needs.
enum class ControlKind { Static, Edit, Button, ListView, ComboBox };

struct ControlTemplate {
    int id = ID_STATIC;
    ControlKind kind = ControlKind::Static;
    std::string text;        // unused when image is set
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;   // complete, STYLE_CHILD and STYLE_VISIBLE included
    std::uint32_t exStyle = 0;
    int image = 0;             // bitmap resource of an SS_BITMAP static; 0 for none
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::string fontFace;
    int fontPoints = 8;
    std::vector<ControlTemplate> controls;  // in tab order

    const ControlTemplate* Find(int controlId) const
    {
        for (const ControlTemplate& control : controls)
            if (control.id == controlId)
                return &control;
        return nullptr;
    }
};

}  // namespace ui
