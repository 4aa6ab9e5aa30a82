#pragma once
// A drop-down list combo box that keeps its items and selection as the real one does:
// an index outside the items clears the selection.
#include <string>
#include <vector>

#include "ui/ComboBox.h"

class FakeComboBox final : public ui::ComboBoxHost {
public:
    int AddString(const std::string& text) override
    {
        items.push_back(text);
        return GetCount() - 1;
    }
    int GetCount() const override { return static_cast<int>(items.size()); }
    int GetCurSel() const override { return selection; }
    int SetCurSel(int index) override
    {
        selection = index >= 0 && index < GetCount() ? index : ui::COMBO_NONE;
        return selection;
    }
    void ResetContent() override
    {
        items.clear();
        selection = ui::COMBO_NONE;
    }

    // The selected item's text, as the closed box shows it; empty when none is selected.
    std::string Shown() const { return selection >= 0 ? items[static_cast<std::size_t>(selection)] : std::string(); }

    std::vector<std::string> items;
    int selection = ui::COMBO_NONE;
};
