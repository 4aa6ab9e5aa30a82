/*
 * Stores what a caller sets on the control so that a test can read it back. InsertItem adds a row,
 * SetItemText fills its further columns and DeleteItem takes it out, and the three keep rows and
 * cells at one entry per item. Styles, colours and columns are only recorded and have no effect on
 * the rows.
 */
#pragma once
// A list-view control that records its look and keeps its rows and their selection.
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
    void SetColumnWidth(int column, int width) override
    {
        // Matches the index given at insertion, not the position in the vector; an unknown column
        // changes nothing.
        for (Column& c : columns)
            if (c.index == column)
                c.width = width;
    }
    int GetItemCount() const override { return static_cast<int>(rows.size()); }
    int InsertItem(int index, const std::string& text) override
    {
        // An index outside the list appends: with 3 rows, both -1 and 99 become 3, which is also
        // the index returned and logged.
        if (index < 0 || index > GetItemCount())
            index = GetItemCount();
        rows.insert(rows.begin() + index, text);
        cells.insert(cells.begin() + index, std::vector<std::string>{text});
        insertIndexes.push_back(index);
        return index;
    }
    bool SetItemText(int item, int subItem, const std::string& text) override
    {
        if (item < 0 || item >= GetItemCount() || subItem < 0)
            return false;
        std::vector<std::string>& row = cells[static_cast<std::size_t>(item)];
        // Cells grow on demand: setting column 3 of a row with one cell makes it four cells, with
        // 1 and 2 empty.
        if (row.size() <= static_cast<std::size_t>(subItem))
            row.resize(static_cast<std::size_t>(subItem) + 1);
        row[static_cast<std::size_t>(subItem)] = text;
        // The first column is held twice, so its text must change in both places.
        if (subItem == 0)
            rows[static_cast<std::size_t>(item)] = text;
        return true;
    }
    bool DeleteItem(int item) override
    {
        if (item < 0 || item >= GetItemCount())
            return false;
        rows.erase(rows.begin() + item);
        cells.erase(cells.begin() + item);
        // With row 4 selected, deleting row 1 makes it 3, deleting row 4 clears it to -1, and
        // deleting row 6 leaves it alone.
        if (selected == item)
            selected = -1;
        else if (selected > item)
            --selected;
        return true;
    }
    int GetSelectedItem() const override { return selected; }
    void SelectItem(int item) override
    {
        // An index out of range, -1 included, keeps the present selection.
        if (item >= 0 && item < GetItemCount())
            selected = item;
    }

    // Row item's columns as the user reads them, joined by " | ".
    std::string Row(int item) const
    {
        // An item out of range makes at() throw instead of giving an empty text.
        std::string joined;
        for (const std::string& cell : cells.at(static_cast<std::size_t>(item)))
            joined += (joined.empty() ? "" : " | ") + cell;
        return joined;
    }

    unsigned extendedStyle = 0;
    ui::Color textBkColor = 0xFFFFFFFF;  // not set
    ui::Color bkColor = 0xFFFFFFFF;
    std::vector<Column> columns;
    std::vector<std::string> rows;                 // the first column
    std::vector<std::vector<std::string>> cells;   // every column set, by row
    std::vector<int> insertIndexes;
    int selected = -1;
};
