#pragma once
// A popup menu as a description: the items in order with their flags. The window that
// tracks it (WindowHost::TrackPopupMenu) builds the toolkit's menu from it, shows it and
// frees it again; which items exist and which are grayed is decided by whoever fills it.
#include <string>
#include <vector>

namespace ui {

// Item flags, with the Windows values.
constexpr unsigned MENU_STRING = 0x0;       // MF_STRING: plain text
constexpr unsigned MENU_GRAYED = 0x1;       // MF_GRAYED: shown, cannot be chosen
constexpr unsigned MENU_SEPARATOR = 0x800;  // MF_SEPARATOR: id 0, no text

// Tracking flags, with the Windows values.
constexpr unsigned TRACK_RIGHT_ALIGN = 0x8;    // TPM_RIGHTALIGN
constexpr unsigned TRACK_BOTTOM_ALIGN = 0x20;  // TPM_BOTTOMALIGN
constexpr unsigned TRACK_RETURN_COMMAND = 0x100;  // TPM_RETURNCMD

struct MenuItem {
    unsigned flags = MENU_STRING;
    unsigned id = 0;
    std::string text;
};

class PopupMenu {
public:
    void Append(unsigned flags, unsigned id, const std::string& text) { m_items.push_back({flags, id, text}); }
    void AppendSeparator() { Append(MENU_SEPARATOR, 0, std::string()); }
    const std::vector<MenuItem>& Items() const { return m_items; }

private:
    std::vector<MenuItem> m_items;
};

}  // namespace ui
