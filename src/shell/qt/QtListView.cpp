/*
 * Presents a QTreeWidget as a flat report list with columns, rows and cells addressed by index.
 * Columns come first: InsertColumn counts them in m_columns, which bounds the later calls, and
 * stores each alignment in the header item, from which InsertItem and SetItemText copy it to the
 * cells. The text background is remembered as well, so that rows added later get it. Bad indexes
 * are answered with -1, false or no action, and indexes past the end are pulled back when
 * inserting.
 */
#include "shell/qt/QtListView.h"

#include <algorithm>

#include <QHeaderView>

#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"

namespace shell_qt {

namespace {

Qt::Alignment AlignmentOf(int format)
{
    // Only the low two bits choose the alignment; other format bits are ignored, and the value 3
    // counts as left.
    switch (format & 0x3) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;    // LVCFMT_RIGHT
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;  // LVCFMT_CENTER
    default: return Qt::AlignLeft | Qt::AlignVCenter;    // LVCFMT_LEFT
    }
}

}  // namespace

QtListView::QtListView(const ui::ControlTemplate& control, QWidget* parent) : m_list(new QTreeWidget(parent))
{
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    // A tree widget starts out with one column of its own; it is removed so that the columns are
    // those of InsertColumn.
    m_list->setColumnCount(0);
    m_list->setHeaderHidden(control.style & ui::LIST_NOCOLUMNHEADER);
    m_list->setSelectionMode(control.style & ui::LIST_SINGLESEL ? QAbstractItemView::SingleSelection
                                                                : QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
}

void QtListView::SetExtendedStyle(unsigned style)
{
    const bool fullRow = style & ui::LIST_EX_FULLROWSELECT;
    // Selection and focus frame change together, so a full-row list shows both across all columns.
    m_list->setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m_list->setAllColumnsShowFocus(fullRow);
}

void QtListView::SetTextBkColor(ui::Color color)
{
    m_hasTextBackground = true;
    m_textBackground = QtToolkit::ToQColor(color);
    // Colours the rows already present; InsertItem does the same for new ones by the flag set
    // above.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        for (int column = 0; column < m_columns; ++column)
            m_list->topLevelItem(i)->setBackground(column, m_textBackground);
}

void QtListView::SetBkColor(ui::Color color)
{
    QPalette palette = m_list->palette();
    // Base is the colour of the view itself, seen in the empty area and behind cells without a
    // background of their own.
    palette.setColor(QPalette::Base, QtToolkit::ToQColor(color));
    m_list->setPalette(palette);
}

int QtListView::InsertColumn(int index, const std::string& heading, int format, int width)
{
    if (index < 0)
        return -1;
    // An index past the end appends: with two columns, 9 becomes 2, and the caller gets 2 back.
    index = std::min(index, m_columns);
    ++m_columns;
    m_list->setColumnCount(m_columns);
    QTreeWidgetItem* header = m_list->headerItem();
    // The columns after the new one move one place on.
    for (int column = m_columns - 1; column > index; --column) {
        // Works from the last column down, so each heading and width is read before it is
        // overwritten. Inserting at 1 among three columns copies 2 to 3, then 1 to 2.
        header->setText(column, header->text(column - 1));
        m_list->setColumnWidth(column, m_list->columnWidth(column - 1));
    }
    header->setText(index, ToQt(heading));
    header->setTextAlignment(index, AlignmentOf(format));
    m_list->setColumnWidth(index, width);
    return index;
}

void QtListView::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns)
        return;
    // LIST_AUTOSIZE_USEHEADER is a request, not a width: the last column stretches over the
    // remaining room, any other gets the width its heading needs.
    if (width != ui::LIST_AUTOSIZE_USEHEADER)
        m_list->setColumnWidth(column, width);
    else if (column == m_columns - 1)
        m_list->header()->setStretchLastSection(true);  // the rest of the width, as the list grows too
    else
        m_list->setColumnWidth(column, m_list->header()->sectionSizeHint(column));
}

int QtListView::GetItemCount() const { return m_list->topLevelItemCount(); }

int QtListView::InsertItem(int index, const std::string& text)
{
    if (index < 0)
        return -1;
    index = std::min(index, m_list->topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQt(text));
    // The alignment is copied from the header now, so the column should exist before its rows do.
    item->setTextAlignment(0, Qt::Alignment(m_list->headerItem()->textAlignment(0)));
    if (m_hasTextBackground)
        for (int column = 0; column < std::max(1, m_columns); ++column)
            item->setBackground(column, m_textBackground);
    m_list->insertTopLevelItem(index, item);
    return index;
}

bool QtListView::SetItemText(int item, int subItem, const std::string& text)
{
    QTreeWidgetItem* row = m_list->topLevelItem(item);
    // topLevelItem gives null for a row out of range. Cell 0 is accepted even before there are
    // columns, as InsertItem fills it too.
    if (row == nullptr || subItem < 0 || subItem >= std::max(1, m_columns))
        return false;
    row->setText(subItem, ToQt(text));
    row->setTextAlignment(subItem, Qt::Alignment(m_list->headerItem()->textAlignment(subItem)));
    return true;
}

bool QtListView::DeleteItem(int item)
{
    QTreeWidgetItem* row = item >= 0 ? m_list->topLevelItem(item) : nullptr;
    if (row == nullptr)
        return false;
    // The selection does not move on to a neighbour, as the view would have it.
    const bool selected = row->isSelected();
    // takeTopLevelItem hands the row over to the caller, who must delete it. The selected state is
    // read beforehand because row is dangling from here on.
    delete m_list->takeTopLevelItem(item);
    if (selected)
        m_list->clearSelection();
    return true;
}

int QtListView::GetSelectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // With several rows selected, this gives the first one in Qt's list, which need not be the
    // topmost.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

void QtListView::SelectItem(int item)
{
    QTreeWidgetItem* row = m_list->topLevelItem(item);
    if (row == nullptr)
        return;
    m_list->setCurrentItem(row);  // selected alone, with the focus
    m_list->scrollToItem(row);
}

}  // namespace shell_qt
