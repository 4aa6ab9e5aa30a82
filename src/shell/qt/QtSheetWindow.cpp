/*
 * Runs a property sheet as a frame with a tab bar, a stack of pages and two buttons. Initialise
 * lays out the frame, shows the start page and calls the sheet's OnInitDialog; RunModalLoop then
 * waits until PressOk or PressCancel reaches End, and Destroy takes down the pages and the frame.
 * Show makes a page's window on first use and keeps it in m_windows by page index, so OK and
 * Cancel reach only pages that have been shown.
 */
#include "shell/qt/QtSheetWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "ui/MulDiv.h"

namespace shell_qt {

namespace {

// The sheet's buttons are 50 x 14 dialog units, as the system's.
const int kButtonWidthDu = 50;
const int kButtonHeightDu = 14;
const int kButtonGapDu = 4;
const int kMarginDu = 7;  // around the tabs and the buttons

}  // namespace

// The top-level widget: Enter is OK, Esc and the close box are Cancel, Ctrl+Tab and
// Ctrl+PgDown go to the next page, with Shift or PgUp to the one before.
class QtSheetWindow::Frame final : public QWidget {
public:
    Frame(QtSheetWindow& sheet, QWidget* owner)
        : QWidget(owner, (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
          m_sheet(sheet)
    {
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter on the keypad arrives with KeypadModifier set; dropping it lets that key count as
        // unmodified.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        const int count = m_sheet.m_sheet.GetPageCount();
        const auto step = [this, count](int by) {
            // Adding count keeps the remainder from going negative: of 3 pages, one step back from
            // page 0 gives (0 - 1 + 3) % 3 = 2.
            if (count > 0)
                m_sheet.SetActivePage((m_sheet.m_active + by + count) % count);
        };
        // Shift+Tab arrives as Key_Backtab with Shift among the modifiers, so going back asks only
        // that Ctrl is held, while going forward needs Ctrl alone.
        if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            m_sheet.PressFocusedOrOk();
        else if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape)
            m_sheet.PressCancel();
        else if ((modifiers == Qt::ControlModifier && event->key() == Qt::Key_Tab) ||
                 (modifiers == Qt::ControlModifier && event->key() == Qt::Key_PageDown))
            step(1);
        else if ((modifiers & Qt::ControlModifier) &&
                 (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp))
            step(-1);
        else
            QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps Qt from closing the widget itself; PressCancel tells the pages
        // and hides the frame through End.
        event->ignore();
        m_sheet.PressCancel();
    }

private:
    QtSheetWindow& m_sheet;
};

QtSheetWindow::QtSheetWindow(QtToolkit& toolkit, ui::CPropertySheet& sheet, QWidget* owner)
    : m_toolkit(toolkit), m_sheet(sheet), m_owner(owner)
{
}

QtSheetWindow::~QtSheetWindow()
{
    Destroy();
}

QWidget* QtSheetWindow::Widget() const { return m_frame.get(); }

QPushButton* QtSheetWindow::Button(int id) const
{
    return id == ui::ID_OK ? m_ok : id == ui::ID_CANCEL ? m_cancel : nullptr;
}

QtWindow* QtSheetWindow::Page(int index) const
{
    // find adds no entry, unlike operator[], so asking for a page not yet made leaves no empty
    // window in m_windows for Destroy to call.
    const auto it = m_windows.find(index);
    return it == m_windows.end() ? nullptr : it->second.get();
}

void QtSheetWindow::Initialise()
{
    m_frame = std::make_unique<Frame>(*this, m_owner.data());
    m_frame->setWindowTitle(ToQt(m_sheet.Caption()));

    // The pages' area holds the largest page, each measured in its own font.
    const int count = m_sheet.GetPageCount();
    QSize area(0, 0);
    // This font stays in use only when the sheet has no pages.
    QFont font = QtToolkit::DialogFont("", 8);
    for (int i = 0; i < count; ++i) {
        const ui::DialogTemplate& t = m_sheet.GetPage(i).Template();
        const QFont pageFont = QtToolkit::DialogFont(t.fontFace, t.fontPoints);
        if (i == 0)
            font = pageFont;  // the sheet takes its font from its first page
        const QSize pageBase = QtToolkit::DialogBase(pageFont);
        // A page of 200 x 96 units with a base of 6 x 13 pixels needs 200 * 6 / 4 = 300 by 96 * 13
        // / 8 = 156 pixels. Width and height grow separately, so one page may set the width and
        // another the height.
        area = area.expandedTo(
            QSize(ui::MulDiv(t.cx, pageBase.width(), 4), ui::MulDiv(t.cy, pageBase.height(), 8)));
    }
    m_frame->setFont(font);
    const QSize base = QtToolkit::DialogBase(font);
    const int baseX = base.width();
    const int baseY = base.height();

    m_tabs = new QTabBar(m_frame.get());
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::TabFocus);
    for (int i = 0; i < count; ++i)
        m_tabs->addTab(ToQt(m_sheet.GetPage(i).Caption()));
    auto* panel = new QFrame(m_frame.get());
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    m_pages = new QStackedWidget(panel);
    m_pages->setFixedSize(area);
    panelLayout->addWidget(m_pages);

    m_ok = new QPushButton("OK", m_frame.get());
    m_cancel = new QPushButton("Cancel", m_frame.get());
    for (QPushButton* button : {m_ok, m_cancel}) {
        button->setFixedSize(ui::MulDiv(kButtonWidthDu, baseX, 4), ui::MulDiv(kButtonHeightDu, baseY, 8));
        button->setAutoDefault(false);
    }
    m_ok->setDefault(true);
    QObject::connect(m_ok, &QPushButton::clicked, [this]() { PressOk(); });
    QObject::connect(m_cancel, &QPushButton::clicked, [this]() { PressCancel(); });
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged, which would show a page too early.
    QObject::connect(m_tabs, &QTabBar::currentChanged, [this](int index) {
        if (m_switching)
            return;
        // The tab shows the page that is showing until the page agrees to be left.
        m_switching = true;
        // Putting the old tab back emits currentChanged again, and m_switching makes that nested
        // call return at once. If the active page agrees to be left, Show moves the tab on to
        // index.
        m_tabs->setCurrentIndex(m_active);
        m_switching = false;
        SetActivePage(index);
    });

    // The buttons sit 4 dialog units apart, as the system's sheet places them.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ui::MulDiv(kButtonGapDu, baseX, 4));
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(m_frame.get());
    const int margin = ui::MulDiv(kMarginDu, baseX, 4);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(m_tabs);
    layout->addWidget(panel);
    layout->addSpacing(ui::MulDiv(4, baseY, 8));
    layout->addLayout(buttons);
    // The size hint comes from the finished layout, so this follows the last addition; the
    // centring below uses the resulting size.
    m_frame->setFixedSize(m_frame->sizeHint());

    // A start page outside 0 to count - 1 falls back to the first page.
    const int start = m_sheet.StartPage() >= 0 && m_sheet.StartPage() < count ? m_sheet.StartPage() : 0;
    if (count > 0)
        Show(start);
    // The sheet gets its host only now, when the buttons and the start page exist, so its
    // OnInitDialog can already set button texts or change the page.
    m_sheet.Attach(*this);
    m_sheet.OnInitDialog();
    // A sheet that has ended by now is not shown, and RunModalLoop will not wait for it.
    if (m_ended)
        return;

    // In the middle of the owner, or of the screen.
    QRect around;
    if (!m_owner.isNull() && m_owner->isVisible())
        around = m_owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    QRect placed(QPoint(0, 0), m_frame->size());
    placed.moveCenter(around.center());
    m_frame->move(placed.topLeft());
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
    // Show gave no focus to the start page, as the frame was still hidden then.
    if (QtWindow* page = Page(m_active))
        page->FocusFirstControl();
}

void QtSheetWindow::RunModalLoop()
{
    // End may have run before the loop exists; exec would then wait with no later End to stop it.
    if (m_ended)
        return;
    QEventLoop loop;
    // Set only while the loop runs, so that End knows whether there is a loop to leave.
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

void QtSheetWindow::Destroy()
{
    if (m_destroyed)
        return;
    // Set before any page code runs, so a nested call, or the destructor's after an explicit one,
    // returns at once.
    m_destroyed = true;
    if (m_frame)
        m_frame->hide();
    // The pages go while the frame still lives: the stack is the parent of their widgets, so
    // resetting the frame first would delete those widgets while their QtWindow objects still
    // exist.
    for (auto& [index, window] : m_windows) {
        window->Destroy();  // the page's OnDestroy
        m_sheet.GetPage(index).Detach();
    }
    m_windows.clear();
    m_sheet.Detach();
    m_frame.reset();
}

void QtSheetWindow::Show(int index)
{
    ui::CPropertyPage& page = m_sheet.GetPage(index);
    // An entry for a new index starts as an empty pointer, which marks the page as not yet made.
    // The reference into the map holds even if page code run below adds other entries.
    std::unique_ptr<QtWindow>& window = m_windows[index];
    if (!window) {
        window = std::make_unique<QtWindow>(m_toolkit, page, m_frame.get(), m_pages);
        window->SetDefaultKeyHandler([this](bool enter) {
            if (enter)
                PressFocusedOrOk();
            else
                PressCancel();
        });
        // Attached before Initialise, so that page code run from there already finds its host.
        page.Attach(*window);
        window->Initialise();
        m_pages->addWidget(window->Widget());
    }
    m_pages->setCurrentWidget(window->Widget());
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    // Set before OnSetActive, so a page that asks for the active index there gets its own.
    m_active = index;
    page.OnSetActive();
    if (m_frame->isVisible())
        window->FocusFirstControl();
}

// Returns true when index is showing at the end, also when it was already active, in which case no
// page is notified. False means that the sheet has ended, the index is out of range or the active
// page refused to be left.
bool QtSheetWindow::SetActivePage(int index)
{
    if (m_ended || index < 0 || index >= m_sheet.GetPageCount())
        return false;
    if (index == m_active)
        return true;
    // m_active is -1 until the first Show, when there is no page to ask.
    if (m_active >= 0 && !m_sheet.GetPage(m_active).OnKillActive())
        return false;
    Show(index);
    return true;
}

void QtSheetWindow::PressOk()
{
    if (m_ended || m_active < 0)
        return;
    // Only the active page is asked, since each other page made has already agreed through
    // OnKillActive when it was left.
    if (!m_sheet.GetPage(m_active).OnKillActive())
        return;  // the page refused: it keeps showing and the sheet stays open
    // Goes in page order over the pages made: if only pages 0 and 2 of three were opened, they get
    // OnOK in that order and page 1 gets nothing.
    for (auto& entry : m_windows)
        m_sheet.GetPage(entry.first).OnOK();
    End(ui::ID_OK);
}

void QtSheetWindow::PressFocusedOrOk()
{
    // Enter presses the sheet's button that has the focus, else OK.
    if (m_cancel != nullptr && m_frame->focusWidget() == m_cancel)
        PressCancel();
    else
        PressOk();
}

void QtSheetWindow::PressCancel()
{
    if (m_ended)
        return;
    // Cancelling asks no page for leave, so it cannot be refused.
    for (auto& entry : m_windows)
        m_sheet.GetPage(entry.first).OnCancel();
    End(ui::ID_CANCEL);
}

// Hides the frame but frees nothing, because this can run inside the click handler of one of the
// frame's own buttons. Destroy does the freeing after the loop has returned.
void QtSheetWindow::End(int result)
{
    m_ended = true;
    m_result = result;
    if (m_frame)
        m_frame->hide();
    if (m_loop != nullptr)
        m_loop->exit(0);
}

ui::WindowHandle QtSheetWindow::Handle() const { return reinterpret_cast<ui::WindowHandle>(m_frame.get()); }

void QtSheetWindow::SetButtonText(int id, const std::string& text)
{
    // An id other than OK or Cancel, or a button not yet made, changes nothing.
    if (QPushButton* button = Button(id))
        button->setText(ToQt(text));
}

}  // namespace shell_qt
