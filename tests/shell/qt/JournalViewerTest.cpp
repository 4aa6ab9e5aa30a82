// The journal viewer on the Qt backend: one row per line of the journal file in file
// order, in the middle of the screen, drawn on the light green the viewer asks for, whole
// rows selected, the 800-pixel column reached by scrolling, and a file that cannot be
// opened reported before any window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "fakes/FakeProfile.h"
#include "fakes/TempDir.h"
#include "journal/LogviewDlg.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"

namespace {

using shell_qt::QtWindow;

const QColor kLightGreen(160, 225, 190);  // 0xBEE1A0 as a colour value

class QtJournalViewer : public ::testing::Test {
protected:
    QtJournalViewer() { profile.values[{"Setting", "log-file"}] = path; }

    // Runs the viewer; check runs once its window shows. It is closed with Enter, as
    // the default button "&Закрыть" is pressed, unless the check closed it.
    int Run(const std::function<void(QtWindow&, QTreeWidget&)>& check)
    {
        CLogviewDlg dlg(profile, platform::SystemFiles(), nullptr);
        toolkit.onWindowReady = [&check](QtWindow& window) {
            shown = true;
            auto* list = dynamic_cast<QTreeWidget*>(window.Item(IDC_LOG_LIST));
            ASSERT_NE(list, nullptr);
            check(window, *list);
            if (!window.Ended()) {
                PressKey(list, Qt::Key_Return);
            }
        };
        return toolkit.DoModal(dlg, nullptr);
    }
    static std::vector<std::string> Rows(const QTreeWidget& list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            rows.push_back(list.topLevelItem(i)->text(0).toStdString());
        return rows;
    }

    TempDir dir;
    std::string path = dir.File("quillbox.log");
    FakeProfile profile;
    shell_qt::QtToolkit toolkit{"quillbox"};
    static inline bool shown = false;
};

TEST_F(QtJournalViewer, ShowsOneRowPerLineInFileOrder)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;  // UTF-8
    } cases[] = {
        {"five lines, the last blank", "one\r\ntwo\r\nthree\r\nfour\r\n\r\n", {"one", "two", "three", "four", ""}},
        {"empty file", "", {}},
        {"the journal's own text", StoredText("22.12.2026 10:00:00 Получена новая почта (3)\r\n\r\n"),
         {"22.12.2026 10:00:00 Получена новая почта (3)", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.bytes);
        shown = false;
        EXPECT_EQ(Run([&c](QtWindow& window, QTreeWidget& list) {
                      EXPECT_EQ(window.Widget()->windowTitle().toStdString(), "Журнал");
                      // Made hidden and unowned, it opens in the middle of the screen.
                      const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
                      EXPECT_LE((QRect(window.Widget()->pos(), window.Widget()->size()).center() - middle).manhattanLength(), 2);
                      EXPECT_EQ(Rows(list), c.rows);
                  }),
                  ui::ID_OK);
        EXPECT_TRUE(shown);
    }
}

TEST_F(QtJournalViewer, DrawsTheListOnLightGreenWithWholeRowsSelected)
{
    WriteFileBytes(path, "12.01.2026 10:00:00 first\r\n12.01.2026 10:01:00 second\r\n\r\n");
    Run([](QtWindow&, QTreeWidget& list) {
        EXPECT_TRUE(list.isHeaderHidden());
        ASSERT_EQ(list.columnCount(), 1);
        EXPECT_EQ(list.columnWidth(0), 800);
        EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(list.palette().color(QPalette::Base), kLightGreen);
        // The text keeps the system's colour.
        EXPECT_EQ(list.palette().color(QPalette::Text), QApplication::palette(&list).color(QPalette::Text));

        // As drawn: the rows' background and the empty area under them are the same green.
        const QImage image = list.viewport()->grab().toImage();
        const QRect firstRow = list.visualItemRect(list.topLevelItem(0));
        ASSERT_FALSE(firstRow.isEmpty());
        EXPECT_EQ(image.pixelColor(image.width() - 3, firstRow.center().y()), kLightGreen);
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 3), kLightGreen);
        bool text = false;
        for (int x = firstRow.left(); x < firstRow.left() + 120 && !text; ++x)
            text = image.pixelColor(x, firstRow.center().y()) != kLightGreen;
        EXPECT_TRUE(text) << "the first row shows no text";

        // The 800-pixel column is wider than the list: the rest is a scroll away.
        EXPECT_GT(list.horizontalScrollBar()->maximum(), 0);
    });
}

TEST_F(QtJournalViewer, AFileThatCannotBeOpenedIsReportedAndNoWindowShows)
{
    MessageBoxAnswerer boxes;
    shown = false;
    EXPECT_EQ(Run([](QtWindow&, QTreeWidget&) {}), ui::ID_CANCEL);
    EXPECT_FALSE(shown);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(path), std::string::npos) << boxes.texts[0];
}

}  // namespace
