#pragma once
// A list-view control that records its look and keeps its rows.
#include <string>
#include <vector>

#include "ui/ListCtrl.h"

class FakeListView final : public ui::ListViewHost {
public:
    struct Column {
        int index;
        std::string heading;
        int format;
        int width;
    };

    void SetExtendedStyle(unsigned style) override { extendedStyle = style; }
    void SetTextBkColor(ui::Color color) override { textBkColor = color; }
    void SetBkColor(ui::Color color) override { bkColor = color; }
    int InsertColumn(int index, const std::string& heading, int format, int width) override
    {
        columns.push_back({index, heading, format, width});
        return index;
    }
    int GetItemCount() const override { return static_cast<int>(rows.size()); }
    int InsertItem(int index, const std::string& text) override
    {
        if (index < 0 || index > GetItemCount())
            index = GetItemCount();
        rows.insert(rows.begin() + index, text);
        insertIndexes.push_back(index);
        return index;
    }

    unsigned extendedStyle = 0;
    ui::Color textBkColor = 0xFFFFFFFF;  // not set
    ui::Color bkColor = 0xFFFFFFFF;
    std::vector<Column> columns;
    std::vector<std::string> rows;
    std::vector<int> insertIndexes;
};
