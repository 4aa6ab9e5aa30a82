// The controls of a dialog made by the Qt backend from its template: placement in
// dialog units, texts in both directions, check state, enabling, data exchange with a
// refused value, default keys and timers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "shell/qt/DialogBuilder.h"
#include "shell/qt/QtTestSupport.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "ui/DataExchange.h"
#include "ui/Dialog.h"
#include "ui/MulDiv.h"

namespace {

using shell_qt::QtWindow;

// The template, the data exchange and the tests all find a control through its id, so these
// numbers must stay distinct within the dialog.
constexpr int IDC_NAME = 1000;
constexpr int IDC_PASSWORD = 1002;
constexpr int IDC_BROWSE = 1010;
constexpr int IDC_FLAG = 1006;
constexpr int IDC_INTERVAL = 1014;
constexpr int IDC_PORT = 1016;

ui::DialogTemplate FormTemplate()
{
    using ui::ControlKind;
    const std::uint32_t child = ui::STYLE_CHILD | ui::STYLE_VISIBLE;
    const std::uint32_t edit = child | ui::STYLE_BORDER | ui::STYLE_TABSTOP | ui::EDIT_AUTOHSCROLL;
    ui::DialogTemplate t;
    t.id = 900;
    t.caption = "Форма";
    t.cx = 200;
    t.cy = 100;
    t.style = ui::STYLE_POPUP | ui::STYLE_CAPTION | ui::STYLE_SYSMENU | ui::DIALOG_MODALFRAME | ui::DIALOG_SETFONT;
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    t.controls = {
        {IDC_NAME, ControlKind::Edit, "", 60, 7, 100, 14, edit},
        {IDC_PASSWORD, ControlKind::Edit, "", 60, 25, 60, 14, edit | ui::EDIT_PASSWORD},
        {IDC_FLAG, ControlKind::Button, "Вести журнал", 7, 43, 100, 12,
         child | ui::STYLE_TABSTOP | ui::BUTTON_AUTOCHECKBOX},
        {IDC_INTERVAL, ControlKind::Edit, "", 60, 58, 40, 14, edit},
        {IDC_PORT, ControlKind::Edit, "", 140, 58, 40, 14, edit},
        {IDC_BROWSE, ControlKind::Button, "Обзор ...", 120, 25, 60, 14, child | ui::STYLE_TABSTOP},
        {ui::ID_OK, ControlKind::Button, "OK", 90, 80, 50, 14, child | ui::STYLE_TABSTOP | ui::BUTTON_DEFPUSH},
        {ui::ID_CANCEL, ControlKind::Button, "Отмена", 145, 80, 50, 14, child | ui::STYLE_TABSTOP},
        {ui::ID_STATIC, ControlKind::Static, "Имя", 7, 7, 50, 14, child | ui::STATIC_CENTERIMAGE},
    };
    return t;
}

// A dialog with the four kinds of exchange; its checks run from inside its modal loop.
class FormDialog final : public ui::Dialog {
public:
    const ui::DialogTemplate& Template() const override
    {
        // Built on the first call and kept, so the returned reference stays valid for as long as
        // the dialog needs it.
        static const ui::DialogTemplate t = FormTemplate();
        return t;
    }
    // The same lines serve both directions: UpdateData(false) fills the controls, UpdateData(true)
    // takes them back. The order matters, because a refused value ends the exchange and the fields
    // after it are left alone.
    void DoDataExchange(ui::CDataExchange& dx) override
    {
        ui::DDX_Text(dx, IDC_NAME, m_strName);
        ui::DDX_Text(dx, IDC_PASSWORD, m_strPassword);
        ui::DDX_Check(dx, IDC_FLAG, m_bFlag);
        ui::DDX_Text(dx, IDC_INTERVAL, m_nInterval);
        // A range check comes directly after the transfer of its own field, so that the edit
        // refused and selected is the one just read.
        ui::DDV_MinMaxUInt(dx, m_nInterval, 1, 1000);
        ui::DDX_Text(dx, IDC_PORT, m_nPort);
        ui::DDV_MinMaxUInt(dx, m_nPort, 1, 65535);
    }
    // Each command is recorded, but only the browse button and the check box count as handled. OK
    // and Cancel return false, which leaves them to the default handling that ends the dialog.
    bool OnCommand(int id, int notifyCode) override
    {
        commands.push_back(id);
        (void)notifyCode;
        return id == IDC_BROWSE || id == IDC_FLAG;
    }
    void OnTimer(unsigned id) override
    {
        // Counted before the hook runs, so a tick that kills its own timer is still included.
        ++ticks;
        if (onTimer)
            onTimer(id);
    }

    std::string m_strName = "Иван Петров";
    std::string m_strPassword = "secret";
    int m_bFlag = 1;
    std::uint32_t m_nInterval = 60;
    std::uint32_t m_nPort = 110;
    std::vector<int> commands;
    int ticks = 0;
    std::function<void(unsigned)> onTimer;
};

// GoogleTest makes a new fixture for each test, so the fields, commands and ticks of one test
// don't reach the next.
class QtDialogControls : public ::testing::Test {
protected:
    // Runs the dialog modally; check runs once its window is ready and ends it unless
    // the check ended it itself.
    int Run(const std::function<void(QtWindow&)>& check)
    {
        // DoModal returns only when the dialog has ended, so check outlives its use through this
        // reference. The next Run replaces the hook. A failed ASSERT inside check leaves only
        // check, and the lines after the call still end the dialog.
        toolkit.onWindowReady = [&check](QtWindow& window) {
            check(window);
            // A result of 77 tells the caller that check left the dialog open; the Enter test
            // relies on this.
            if (!window.Ended())
                window.EndDialog(77);
        };
        return toolkit.DoModal(dialog, nullptr);
    }
    template <typename T>
    static T* Item(QtWindow& window, int id)
    {
        // Gives null when the control is of another widget class, so a wrong widget kind shows up
        // as a null pointer.
        return dynamic_cast<T*>(window.Item(id));
    }

    shell_qt::QtToolkit toolkit{"quillbox"};
    FormDialog dialog;
};

TEST_F(QtDialogControls, ControlsArePlacedInDialogUnitsOfTheDialogFont)
{
    Run([](QtWindow& window) {
        const QFontMetrics metrics(window.DialogFont());
        // The average letter width, rounded to the nearest pixel: 52 letters divided by 26 is
        // twice the average, and adding 1 before halving rounds it. For a total of 338 pixels, 338
        // / 26 = 13 and (13 + 1) / 2 = 7, where the plain average is 6.5.
        const int baseX = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        const int baseY = metrics.height();
        const QRect name = window.Item(IDC_NAME)->geometry();
        // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
        // height. With a base of 8 by 16 the edit would be at 120, 14 and measure 200 by 28
        // pixels.
        EXPECT_EQ(name, QRect(ui::MulDiv(60, baseX, 4), ui::MulDiv(7, baseY, 8), ui::MulDiv(100, baseX, 4),
                              ui::MulDiv(14, baseY, 8)));
        // The template's size is that of the client area; the frame and the caption come on top of
        // it.
        EXPECT_EQ(window.Client()->size(), QSize(ui::MulDiv(200, baseX, 4), ui::MulDiv(100, baseY, 8)));
        EXPECT_EQ(window.Widget()->windowTitle().toStdString(), "Форма");
    });
}

TEST_F(QtDialogControls, FillingShowsTheFieldsAndTakingReadsTheControlsBack)
{
    Run([this](QtWindow& window) {
        auto* name = Item<QLineEdit>(window, IDC_NAME);
        auto* password = Item<QLineEdit>(window, IDC_PASSWORD);
        auto* flag = Item<QCheckBox>(window, IDC_FLAG);
        ASSERT_TRUE(name && password && flag);
        EXPECT_EQ(name->text().toStdString(), "Иван Петров");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(flag->isChecked());
        EXPECT_EQ(Item<QLineEdit>(window, IDC_INTERVAL)->text(), "60");

        name->setText(QString::fromUtf8("Мария"));
        flag->setChecked(false);
        Item<QLineEdit>(window, IDC_INTERVAL)->setText(" 90 ");
        EXPECT_TRUE(dialog.UpdateData(true));
        EXPECT_EQ(dialog.m_strName, "Мария");
        EXPECT_EQ(dialog.m_bFlag, 0);
        EXPECT_EQ(dialog.m_nInterval, 90u);

        // The window's own operations, Windows-1251 in and out.
        window.SetItemText(IDC_NAME, "Ёж");
        EXPECT_EQ(name->text().toStdString(), "Ёж");
        EXPECT_EQ(window.GetItemText(IDC_NAME), "Ёж");
        window.SetCheck(IDC_FLAG, ui::CHECK_CHECKED);
        EXPECT_EQ(window.GetCheck(IDC_FLAG), ui::CHECK_CHECKED);
        window.EnableItem(IDC_PASSWORD, false);
        EXPECT_FALSE(password->isEnabled());
        window.EnableItem(IDC_PASSWORD, true);
        EXPECT_TRUE(password->isEnabled());
    });
}

TEST_F(QtDialogControls, ARefusedValueShowsTheMessageAndSelectsTheEdit)
{
    MessageBoxAnswerer boxes;
    Run([this, &boxes](QtWindow& window) {
        Item<QLineEdit>(window, IDC_INTERVAL)->setText("0");
        Item<QLineEdit>(window, IDC_PORT)->setText("70000");
        dialog.m_nPort = 110;
        EXPECT_FALSE(dialog.UpdateData(true));
        // The interval is refused first; the port after it keeps its value.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], ui::IntegerRangeMessage(1, 1000));
        EXPECT_EQ(dialog.m_nPort, 110u);
        QLineEdit* interval = Item<QLineEdit>(window, IDC_INTERVAL);
        EXPECT_EQ(window.Widget()->focusWidget(), interval);
        EXPECT_EQ(interval->selectedText(), "0");

        // Not a number at all: the other standard message.
        Item<QLineEdit>(window, IDC_INTERVAL)->setText("abc");
        EXPECT_FALSE(dialog.UpdateData(true));
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1], ui::PositiveIntegerExpectedMessage());
    });
}

// A message may carry a server's words or a file's name: it shows as plain text, never
// read as markup.
TEST_F(QtDialogControls, AMessageBoxShowsItsTextAsPlainText)
{
    MessageBoxAnswerer boxes;
    Run([&boxes](QtWindow& window) {
        window.MessageBox("-ERR <b>bold</b> <img src=\"/etc/passwd\">", "Проверка соединения", ui::MSGBOX_ICONWARNING);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "-ERR <b>bold</b> <img src=\"/etc/passwd\">");
        EXPECT_EQ(boxes.formats[0], Qt::PlainText);
    });
}

TEST_F(QtDialogControls, ClicksReachTheDialogAsCommands)
{
    Run([this](QtWindow& window) {
        // click() emits its signal before it returns, so the commands are already recorded without
        // the event loop running.
        Item<QPushButton>(window, IDC_BROWSE)->click();
        Item<QCheckBox>(window, IDC_FLAG)->click();
        EXPECT_EQ(dialog.commands, (std::vector<int>{IDC_BROWSE, IDC_FLAG}));
        EXPECT_FALSE(window.Ended());
    });
}

TEST_F(QtDialogControls, EnterPressesTheFocusedOrDefaultButtonAndEscCancels)
{
    // From inside an edit, Enter reaches the dialog: the default button OK ends it.
    EXPECT_EQ(Run([&](QtWindow& window) { PressKey(window.Item(IDC_NAME), Qt::Key_Return); }), ui::ID_OK);
    EXPECT_EQ(dialog.commands.back(), ui::ID_OK);
    EXPECT_EQ(Run([&](QtWindow& window) { PressKey(window.Item(IDC_PORT), Qt::Key_Escape); }), ui::ID_CANCEL);
    // The close box is Cancel too.
    EXPECT_EQ(Run([](QtWindow& window) { window.Widget()->close(); }), ui::ID_CANCEL);
    // A push button with the focus is the one Enter presses.
    dialog.commands.clear();
    // The focused button takes the key in place of the default one. Its command is handled and
    // doesn't end the dialog, so the result is the 77 from Run.
    EXPECT_EQ(Run([&](QtWindow& window) {
                  window.Item(IDC_BROWSE)->setFocus();
                  PressKey(window.Item(IDC_BROWSE), Qt::Key_Return);
                  EXPECT_FALSE(window.Ended());
              }),
              77);
    // One entry only: Enter pressed the browse button and did not press OK as well.
    EXPECT_EQ(dialog.commands, std::vector<int>{IDC_BROWSE});
}

TEST_F(QtDialogControls, TicksMissedWhileBusyArriveAsOne)
{
    Run([this](QtWindow& window) {
        // During the sleep of 150 ms about seven periods of 20 ms go by, but no events are
        // handled, so the single processEvents call delivers one tick.
        window.SetTimer(7, 20);
        // The thread is busy for several periods, as during a long check.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.ticks, 1);
        // A timer killed from its own tick stops there.
        dialog.onTimer = [&window](unsigned id) { window.KillTimer(id); };
        // Longer than one period, so that a tick is due and the hook gets to kill the timer.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        QCoreApplication::processEvents();
        // The count is remembered after the kill and compared after three more periods; a timer
        // still alive would raise it.
        const int afterKill = dialog.ticks;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.ticks, afterKill);
    });
}

TEST_F(QtDialogControls, EndingInsideOnInitDialogNeverShowsTheWindow)
{
    struct EndsAtOnce final : ui::Dialog {
        const ui::DialogTemplate& Template() const override
        {
            static const ui::DialogTemplate t = FormTemplate();
            return t;
        }
        bool OnInitDialog() override
        {
            // Ends the dialog while it is still being set up; the 5 must come out as the result of
            // DoModal.
            m_pWnd->EndDialog(5);
            return false;
        }
        void OnDestroy() override { destroyed = true; }
        bool destroyed = false;
    } endsAtOnce;
    bool ready = false;
    // Set directly instead of through Run, because here the hook must not be called at all.
    toolkit.onWindowReady = [&ready](QtWindow&) { ready = true; };
    EXPECT_EQ(toolkit.DoModal(endsAtOnce, nullptr), 5);
    EXPECT_FALSE(ready);
    EXPECT_TRUE(endsAtOnce.destroyed);
    // After the modal run the dialog no longer refers to a window, even though it ended before
    // being shown.
    EXPECT_EQ(endsAtOnce.Window(), nullptr);
}

}  // namespace

namespace {

// Controls whose texts need more room than their template gives them.
class NarrowDialog final : public ui::Dialog {
public:
    static constexpr int kLabel = 1100, kEdit = 1101, kCheck = 1102, kCramped = 1103, kButton = 1104, kWide = 1105;
    const ui::DialogTemplate& Template() const override
    {
        static const ui::DialogTemplate t = [] {
            using ui::ControlKind;
            const std::uint32_t child = ui::STYLE_CHILD | ui::STYLE_VISIBLE;
            ui::DialogTemplate d;
            d.id = 901;
            d.cx = 200;
            d.cy = 80;
            d.style = ui::STYLE_POPUP | ui::STYLE_CAPTION | ui::DIALOG_SETFONT;
            d.fontFace = "MS Sans Serif";
            // The label ends at unit 27 and the edit beside it starts at 120, which leaves plenty
            // of room. The cramped label also ends at 27, but its button starts at 40. The check
            // box has nothing to its right in its row.
            d.controls = {
                {kLabel, ControlKind::Static, "A label of some length", 7, 7, 20, 14, child | ui::STATIC_CENTERIMAGE},
                {kEdit, ControlKind::Edit, "", 120, 7, 60, 14, child | ui::STYLE_BORDER},
                {kCheck, ControlKind::Button, "A check box with a long text", 7, 25, 30, 12, child | ui::BUTTON_AUTOCHECKBOX},
                {kCramped, ControlKind::Static, "Too long for the room it has", 7, 45, 20, 14, child | ui::STATIC_CENTERIMAGE},
                {kButton, ControlKind::Button, "OK", 40, 45, 50, 14, child},
                {kWide, ControlKind::Button, "Go", 100, 45, 90, 14, child},
            };
            return d;
        }();
        return t;
    }
};

}  // namespace

// The template gives each control its place and width; a text wider than that widens its
// control to the right, as far as its text needs, but never into the control beside it
// or past the window's margin. Nothing moves, and what fits keeps its size.
TEST_F(QtDialogControls, ATextWiderThanItsControlWidensItWithinTheWindow)
{
    NarrowDialog narrow;
    toolkit.onWindowReady = [](QtWindow& window) {
        const QSize base = shell_qt::QtToolkit::DialogBase(window.DialogFont());
        const auto px = [&](int du) { return ui::MulDiv(du, base.width(), 4); };
        const auto needs = [&](int id) { return shell_qt::TextWidthNeeded(window.Item(id)); };
        const auto at = [&](int id) { return window.Item(id)->geometry(); };

        // Without this the width checks below would prove nothing, since a text that fits leaves
        // its control as it is.
        ASSERT_GT(needs(NarrowDialog::kLabel), px(20));
        EXPECT_EQ(at(NarrowDialog::kLabel).left(), px(7));
        EXPECT_EQ(at(NarrowDialog::kLabel).width(), needs(NarrowDialog::kLabel)) << "room up to the edit";
        EXPECT_EQ(at(NarrowDialog::kEdit).width(), px(60));
        EXPECT_EQ(at(NarrowDialog::kCheck).width(), needs(NarrowDialog::kCheck)) << "nothing on its right";
        // The cramped label stops short of the button beside it, which keeps its place.
        EXPECT_EQ(at(NarrowDialog::kCramped).right() + 1, px(40) - px(3));
        EXPECT_LT(at(NarrowDialog::kCramped).width(), needs(NarrowDialog::kCramped));
        EXPECT_EQ(at(NarrowDialog::kButton).left(), px(40));
        EXPECT_EQ(at(NarrowDialog::kWide).width(), px(90)) << "a text that fits keeps its control";
        // This dialog doesn't go through Run, so the hook ends it itself.
        window.EndDialog(0);
    };
    toolkit.DoModal(narrow, nullptr);
}
