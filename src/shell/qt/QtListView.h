#pragma once
// The list-view control of a dialog in report view, over a QTreeWidget without a tree:
// columns with their headings and widths, rows appended or inserted with the texts of
// their columns, the list's and its text's background colour, full-row selection, and
// the selected row.
#include <QPointer>
#include <QTreeWidget>

#include "ui/DialogTemplate.h"
#include "ui/ListCtrl.h"

namespace shell_qt {

class QtListView final : public ui::ListViewHost {
public:
    // Makes the widget for the template's list view, as a child of parent.
    QtListView(const ui::ControlTemplate& control, QWidget* parent);

    QTreeWidget* Widget() const { return m_list; }

    void SetExtendedStyle(unsigned style) override;
    void SetTextBkColor(ui::Color color) override;
    void SetBkColor(ui::Color color) override;
    int InsertColumn(int index, const std::string& heading, int format, int width) override;
    void SetColumnWidth(int column, int width) override;
    int GetItemCount() const override;
    int InsertItem(int index, const std::string& text) override;
    bool SetItemText(int item, int subItem, const std::string& text) override;
    bool DeleteItem(int item) override;
    int GetSelectedItem() const override;
    void SelectItem(int item) override;

private:
    QPointer<QTreeWidget> m_list;
    int m_columns = 0;
    bool m_hasTextBackground = false;
    QColor m_textBackground;
};

}  // namespace shell_qt
