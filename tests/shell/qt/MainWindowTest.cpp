// The main window on the Qt backend: the tray icon as the record sets it, the tray menu
// opened by the icon's activation with its items and grayed entries, the About face's
// gradient and labels, and the end of the program from the menu.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QWindow>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "shell/qt/TrayIcons.h"
#include "ui/MulDiv.h"

namespace {

using shell_qt::QtWindow;

class QtMainWindow : public ::testing::Test {
protected:
    QtMainWindow()
    {
        toolkit.trayShowsIcons = [this] { return trayThere; };
        profile.values[{"Setting", "writelog"}] = std::uint32_t{0};  // no journal file
    }
    void SetMailbox(const std::string& server, const std::string& user, const std::string& pass)
    {
        profile.values[{"Setting", "server"}] = server;
        profile.values[{"Setting", "user"}] = user;
        profile.values[{"Setting", "pass"}] = pass;
    }
    // Runs the main window; check runs once it is ready. The window ends with the menu's
    // "Выход" unless the check ended it.
    int Run(const std::function<void(QtWindow&, CMainDlg&)>& check)
    {
        CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
        toolkit.onWindowReady = [&](QtWindow& window) {
            check(window, dlg);
            if (!window.Ended())
                window.EndDialog(0);
        };
        return toolkit.DoModal(dlg, nullptr);
    }

    // Opens the tray menu as a right press on the icon does, and answers it with answer
    // once it shows; the items shown are kept.
    void RightPressOnIcon(QtWindow& window, const std::function<void(QMenu&)>& answer)
    {
        QSystemTrayIcon* icon = window.TrayIcon(ID_TRAYICON);
        ASSERT_NE(icon, nullptr);
        bool answered = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            if (QMenu* menu = OpenMenu()) {
                poll.stop();
                shown = ItemsOf(*menu);
                shownAt = menu->geometry();
                answered = true;
                answer(*menu);
            }
        });
        poll.start();
        emit icon->activated(QSystemTrayIcon::Context);
        // The activation arrives as a posted callback message; the menu runs inside it.
        EXPECT_TRUE(RunEventsUntil([&answered]() { return answered; })) << "no menu opened";
    }

    static void Choose(QMenu& menu, const char* textUtf8)
    {
        // As the user does: the item made active, then Enter.
        for (QAction* action : menu.actions())
            if (action->text() == QString::fromUtf8(textUtf8))
                menu.setActiveAction(action);
        PressKey(&menu, Qt::Key_Return);
    }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    shell_qt::QtToolkit toolkit{"quillbox"};
    bool trayThere = true;  // the desktop's tray, as the toolkit is told
    std::vector<ShownItem> shown;
    QRect shownAt;
};

TEST_F(QtMainWindow, TrayIconShowsTheIdleRecordAndHidesTheWindowAtTheFirstTick)
{
    SetMailbox("pop.example.org", "ivan", "");
    Run([](QtWindow& window, CMainDlg&) {
        QSystemTrayIcon* icon = window.TrayIcon(ID_TRAYICON);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->toolTip().toStdString(), "Проверка почты (Писем нет) ");
        EXPECT_FALSE(icon->icon().isNull());
        EXPECT_EQ(window.Widget()->windowTitle().toStdString(), "Quillbox 2.0");
        EXPECT_TRUE(window.Widget()->isVisible());  // for a moment at start
        EXPECT_TRUE(RunEventsUntil([&window]() { return !window.Widget()->isVisible(); }));
    });
}

// A first start: the tooltip invites to set a mailbox up, and a left press on the icon
// opens the settings sheet.
TEST_F(QtMainWindow, WithNoMailboxTheTooltipInvitesAndALeftPressOpensTheSettings)
{
    int sheets = 0;
    toolkit.onSheetReady = [&sheets](shell_qt::QtSheetWindow& sheet) {
        ++sheets;
        sheet.PressCancel();
    };
    Run([&sheets](QtWindow& window, CMainDlg&) {
        QSystemTrayIcon* icon = window.TrayIcon(ID_TRAYICON);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->toolTip().toStdString(), "Quillbox: настройте почтовый ящик (щёлкните по значку)");
        emit icon->activated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(RunEventsUntil([&sheets]() { return sheets == 1; })) << "no sheet opened";
    });
}

// With no tray on the desktop the icon waits, kept as the window changes it; once a tray
// comes, the icon shows as it stands then.
TEST_F(QtMainWindow, WithoutATrayTheIconWaitsAndShowsAsItStandsOnceOneComes)
{
    trayThere = false;
    Run([this](QtWindow& window, CMainDlg& dlg) {
        EXPECT_EQ(window.TrayIcon(ID_TRAYICON), nullptr);
        ui::TrayIcon mail = dlg.m_nid;
        mail.state = ui::TrayState::NewMail;
        mail.tip = "Получена новая почта (3)  ";
        EXPECT_TRUE(window.ShowTrayIcon(mail)) << "the icon is the program's still";
        EXPECT_FALSE(RunEventsUntil([&window]() { return window.TrayIcon(ID_TRAYICON) != nullptr; },
                                    shell_qt::TrayIcons::kTrayLookMs + 200))
            << "no tray, no icon";

        trayThere = true;
        ASSERT_TRUE(RunEventsUntil([&window]() { return window.TrayIcon(ID_TRAYICON) != nullptr; },
                                   shell_qt::TrayIcons::kTrayLookMs + 1000));
        QSystemTrayIcon* icon = window.TrayIcon(ID_TRAYICON);
        EXPECT_EQ(icon->toolTip().toStdString(), "Получена новая почта (3)  ");
        EXPECT_TRUE(icon->icon().cacheKey() == toolkit.IconOf(dlg.m_hMailIcon).cacheKey());
        EXPECT_TRUE(icon->isVisible());
    });
}

// The tray's pictures are the icon theme's drawings, drawn at the tray's size in device
// pixels: at scale 2 the icon has twice the pixels of scale 1, each as the drawing has
// it, with the soft edges that no 16-colour bitmap has.
TEST_F(QtMainWindow, TheTrayIconsAreTheirDrawingsAtScaleOneAndTwo)
{
    const auto drawing = [](const char* file, int pixels) {
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(QString(":/artwork/icons/hicolor/scalable/") + file);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        return image;
    };
    const auto softEdges = [](const QImage& image) {
        int soft = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                soft += qAlpha(image.pixel(x, y)) > 0 && qAlpha(image.pixel(x, y)) < 255;
        return soft;
    };
    Run([&](QtWindow& window, CMainDlg& dlg) {
        for (const bool mail : {false, true}) {
            if (mail) {
                ui::TrayIcon shown = dlg.m_nid;
                shown.state = ui::TrayState::NewMail;
                ASSERT_TRUE(window.ShowTrayIcon(shown));
            }
            const QIcon icon = window.TrayIcon(ID_TRAYICON)->icon();
            const char* file = mail ? "status/quillbox-newmail.svg" : "apps/quillbox.svg";
            for (const qreal scale : {1.0, 2.0}) {
                const QImage shown = icon.pixmap(QSize(22, 22), scale).toImage().convertToFormat(
                    QImage::Format_ARGB32_Premultiplied);
                const int pixels = static_cast<int>(22 * scale);
                ASSERT_EQ(shown.size(), QSize(pixels, pixels)) << file << " at " << scale;
                EXPECT_TRUE(shown == drawing(file, pixels)) << file << " at " << scale;
                EXPECT_GT(softEdges(shown), pixels) << file << " at " << scale;
            }
        }
        EXPECT_FALSE(drawing("apps/quillbox.svg", 22) == drawing("status/quillbox-newmail.svg", 22));
    });
}

TEST_F(QtMainWindow, CheckSetsTheNewMailTooltip)
{
    Run([](QtWindow& window, CMainDlg& dlg) {
        // As a check that found three messages tells it.
        CheckResult mail;
        mail.outcome = CheckOutcome::Changed;
        mail.count = mail.arrived = 3;
        dlg.Monitor().OnNewMail(dlg.Monitor().First().id, mail);
        EXPECT_EQ(window.TrayIcon(ID_TRAYICON)->toolTip().toStdString(), "Получена новая почта (3)  ");
        EXPECT_FALSE(window.TrayIcon(ID_TRAYICON)->icon().isNull());
        // A second icon of the same id is refused; a removed one is gone.
        EXPECT_FALSE(window.AddTrayIcon(dlg.m_nid));
        EXPECT_TRUE(window.RemoveTrayIcon(dlg.m_nid));
        EXPECT_EQ(window.TrayIcon(ID_TRAYICON), nullptr);
        EXPECT_FALSE(window.ShowTrayIcon(dlg.m_nid));
        EXPECT_TRUE(window.AddTrayIcon(dlg.m_nid));  // back, as after a shell's restart
    });
}

TEST_F(QtMainWindow, MenuItemsAreGrayedByTheSettingsAtThePress)
{
    const auto item = [](const char* text, bool enabled) { return ShownItem{text, false, enabled}; };
    const ShownItem separator{"", true, true};
    const struct {
        const char* server;
        const char* pass;
        bool canCheck;
    } cases[] = {{"pop.example.org", "pw", true}, {"", "pw", false}, {"pop.example.org", "", false}};
    for (const auto& c : cases) {
        SetMailbox(c.server, "user", c.pass);
        Run([&](QtWindow& window, CMainDlg&) {
            RightPressOnIcon(window, [](QMenu& menu) { menu.close(); });
        });
        EXPECT_EQ(shown, (std::vector<ShownItem>{item("Настройки", true), item("Проверить почту", c.canCheck),
                                                 item("Смотреть журнал", false), separator,
                                                 item("О программе", true), separator, item("Выход", true)}))
            << "server '" << c.server << "', password '" << c.pass << "'";
    }
}

TEST_F(QtMainWindow, MenuOpensWithItsBottomRightCornerAtThePointer)
{
    Run([this](QtWindow& window, CMainDlg&) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint pointer = screen.center();
        QCursor::setPos(pointer);
        RightPressOnIcon(window, [](QMenu& menu) { menu.close(); });
        if (QCursor::pos() == pointer) {  // where the platform lets the pointer be placed
            EXPECT_EQ(shownAt.right() + 1, pointer.x());
            EXPECT_EQ(shownAt.bottom() + 1, pointer.y());
        }
    });
}

TEST_F(QtMainWindow, AboutShowsTheWindowAndExitEndsTheProgram)
{
    const int result = Run([this](QtWindow& window, CMainDlg&) {
        window.Show(false);
        RightPressOnIcon(window, [](QMenu& menu) { Choose(menu, "О программе"); });
        EXPECT_TRUE(window.Widget()->isVisible());
        RightPressOnIcon(window, [](QMenu& menu) { Choose(menu, "Выход"); });
        EXPECT_TRUE(window.Ended());
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sockets.cleanups, 1);
}

// The font files that the process has mapped (FreeType maps each face it has open).
std::vector<std::string> MappedFontFiles()
{
    std::vector<std::string> files;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t dot = line.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : line.substr(dot);
        if (extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".pfb")
            files.push_back(line.substr(line.find('/')));
    }
    return files;
}

// Hidden, the main window keeps no window of the system (nor its picture) and no font
// file open until it shows again, as it was: its title, icon and frame, painted whole.
// "Закрыть" hides it from within its own click, which the window of the system is still
// delivering.
TEST_F(QtMainWindow, HiddenItLetsGoOfItsSystemWindowAndFontsAndShowsAgainAsItWas)
{
    Run([this](QtWindow& window, CMainDlg&) {
        QWidget* frame = window.Widget();
        const QSize size = frame->size();
        const QImage face = window.Client()->grab().toImage();
        ASSERT_FALSE(MappedFontFiles().empty()) << "the face is drawn without a font file";
        EXPECT_TRUE(RunEventsUntil([frame]() { return !frame->isVisible() && frame->windowHandle() == nullptr; }))
            << "hidden at the first tick, the window keeps its system window";
        EXPECT_EQ(MappedFontFiles(), std::vector<std::string>{});

        RightPressOnIcon(window, [](QMenu& menu) { Choose(menu, "О программе"); });
        ASSERT_TRUE(frame->isVisible());
        QWindow* shown = frame->windowHandle();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title().toStdString(), "Quillbox 2.0");
        EXPECT_FALSE(shown->icon().isNull());
        EXPECT_TRUE(shown->flags() & Qt::FramelessWindowHint);
        EXPECT_EQ(frame->size(), size);
        EXPECT_TRUE(window.Client()->grab().toImage() == face);

        const QWidget* close = window.Item(IDC_CLOSE);
        const QPointF at = close->mapTo(frame, QPointF(3, 3));
        QMouseEvent press(QEvent::MouseButtonPress, at, frame->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(shown, &press);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_TRUE(RunEventsUntil([frame]() { return frame->windowHandle() == nullptr; }));
        EXPECT_FALSE(window.Ended());
    });
}

// The links and the picture show the program's hand (its cursor file, fingertip at the
// hot spot) under the pointer; the title shows the window's own.
TEST_F(QtMainWindow, TheClickableControlsShowTheProgramsHand)
{
    Run([](QtWindow& window, CMainDlg&) {
        for (const int id : {IDC_CLOSE, IDC_SOURCE_LINK, IDC_HOME_PICTURE, IDC_TITLE}) {
            QWidget* control = window.Item(id);
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), control->mapToGlobal(QPointF(3, 3)));
            QApplication::sendEvent(control, &enter);
            const QCursor cursor = control->cursor();
            if (id == IDC_TITLE) {
                EXPECT_EQ(cursor.shape(), Qt::ArrowCursor);
                continue;
            }
            EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << "control " << id;
            EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << "control " << id;
            EXPECT_EQ(cursor.hotSpot(), QPoint(13, 1)) << "control " << id;
        }
    });
}

TEST_F(QtMainWindow, AboutFacePaintsTheGradientUnderTheLabels)
{
    Run([](QtWindow& window, CMainDlg&) {
        const QImage image = window.Client()->grab().toImage();
        const int w = image.width();
        const int h = image.height();
        ASSERT_GT(h, 100);
        // The right edge is free of controls: the gradient itself, row by row.
        for (int y : {0, h / 2, h - 1}) {
            const QColor pixel = image.pixelColor(w - 2, y);
            EXPECT_EQ(pixel, QColor(0, 0, 255 - ui::MulDiv(y, 255, h))) << "row " << y;
        }
        // The title is transparent: just inside its box the gradient shows.
        const QRect title = window.Item(IDC_TITLE)->geometry();
        const int y = title.top() + 1;
        EXPECT_EQ(image.pixelColor(title.left() + 1, y), QColor(0, 0, 255 - ui::MulDiv(y, 255, h)));
        // "Закрыть" is white on a solid blue box.
        const QRect close = window.Item(IDC_CLOSE)->geometry();
        EXPECT_EQ(image.pixelColor(close.left() + 4, close.center().y()), QColor(0, 0, 255));
        bool white = false;
        for (int x = close.left(); x <= close.right() && !white; ++x)
            for (int yy = close.top() + 3; yy <= close.bottom() - 3 && !white; ++yy)
                white = image.pixelColor(x, yy) == QColor(255, 255, 255);
        EXPECT_TRUE(white) << "no white text on the close label";
    });
}

TEST_F(QtMainWindow, ClosePictureAndLinkClicksActAsTheAboutWindowSays)
{
    Run([this](QtWindow& window, CMainDlg&) {
        const auto click = [](QWidget* widget) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
        };
        click(window.Item(IDC_HOME_PICTURE));
        click(window.Item(IDC_SOURCE_LINK));
        ASSERT_EQ(desktop.calls.size(), 2u);
        EXPECT_EQ(desktop.calls[0].showCommand, platform::SHOW_MAXIMIZED);
        EXPECT_EQ(desktop.calls[1].showCommand, platform::SHOW_MINIMIZE);
        // The title reports no clicks; "Закрыть" hides the window.
        click(window.Item(IDC_TITLE));
        EXPECT_EQ(desktop.calls.size(), 2u);
        EXPECT_TRUE(window.Widget()->isVisible());
        click(window.Item(IDC_CLOSE));
        EXPECT_FALSE(window.Widget()->isVisible());
        EXPECT_FALSE(window.Ended());
    });
}

}  // namespace
