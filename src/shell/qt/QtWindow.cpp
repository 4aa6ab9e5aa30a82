#include "shell/qt/QtWindow.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "shell/qt/DialogBuilder.h"
#include "shell/qt/DialogWidgets.h"
#include "shell/qt/QtListView.h"
#include "shell/qt/QtPaint.h"
#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/TrayIcons.h"
#include "text/Texts.h"
#include "ui/MulDiv.h"

namespace shell_qt {

namespace {

// The shortest period the system gives a timer (USER_TIMER_MINIMUM); 0 asks for it too.
const unsigned kShortestTimerMs = 10;
const int kDialogFrameWidth = 2;  // the raised frame of a caption-less DS_MODALFRAME window

// What a filter of programs shows: the folders to go through and the files that may be
// run. (QDir::Executable alone would hide every readable entry in the dialog's model.)
class ProgramsOnly final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files == nullptr)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isExecutable();
    }
};

// A filter's display text as its label: masks that it names in parentheses at its end
// ("Wave Sound(*.wav)") go, as the dialog shows the filter's own masks after it.
QString FilterLabel(const QString& text)
{
    QString label = text.trimmed();
    const int open = label.lastIndexOf('(');
    if (open > 0 && label.endsWith(')')) {
        const QString inside = label.mid(open + 1, label.size() - open - 2);
        if (inside.contains('*') || inside.contains('?'))
            label = label.left(open).trimmed();
    }
    return label;
}

}  // namespace

QtWindow::QtWindow(QtToolkit& toolkit, ui::Dialog& dialog, QWidget* owner, QWidget* pageParent)
    : m_toolkit(toolkit), m_dialog(dialog), m_owner(owner), m_pageParent(pageParent)
{
}

QtWindow::~QtWindow()
{
    for (auto& timer : m_timers)
        timer.second->stop();
    m_tray.reset();
    m_lists.clear();
    m_frame.reset();
}

QWidget* QtWindow::Widget() const { return m_frame.get(); }

QWidget* QtWindow::Client() const { return m_client; }

QWidget* QtWindow::Item(int id) const
{
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

QFont QtWindow::DialogFont() const
{
    const ui::DialogTemplate& t = m_dialog.Template();
    return QtToolkit::DialogFont(t.fontFace, t.fontPoints);
}

void QtWindow::Initialise()
{
    const ui::DialogTemplate& t = m_dialog.Template();
    const bool page = !m_pageParent.isNull();
    const bool caption = !page && (t.style & ui::STYLE_CAPTION) == ui::STYLE_CAPTION;

    Qt::WindowFlags flags = page ? Qt::Widget : m_owner.isNull() ? Qt::Window : Qt::Dialog;
    if (page) {
        // A page has neither frame nor caption: its sheet shows the caption on its tab.
    } else if (caption) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (t.style & ui::STYLE_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    m_frame = std::make_unique<DialogFrame>(*this, page ? m_pageParent.data() : m_owner.data(), flags);
    m_frame->setAttribute(Qt::WA_DeleteOnClose, false);
    const QFont font = DialogFont();
    m_frame->setFont(font);
    const QSize base = QtToolkit::DialogBase(font);
    m_baseX = base.width();
    m_baseY = base.height();

    int frame = 0;
    if (!page && !caption && (t.style & ui::DIALOG_MODALFRAME)) {
        m_frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
        m_frame->setLineWidth(kDialogFrameWidth);
        frame = kDialogFrameWidth;
    }
    m_client = new ClientArea(*this, m_frame.get());
    const int width = ui::MulDiv(t.cx, m_baseX, 4);
    const int height = ui::MulDiv(t.cy, m_baseY, 8);
    m_client->setGeometry(frame, frame, width, height);
    m_frame->setFixedSize(width + 2 * frame, height + 2 * frame);
    m_frame->setWindowTitle(ToQt(t.caption));
    // An owned dialog keeps its owner from input while it shows, as a modal one does.
    if (!page && !m_owner.isNull())
        m_frame->setWindowModality(Qt::WindowModal);

    CreateItems();

    // DS_CENTER: in the middle of the screen (of the owner, for an owned window). A modal
    // dialog made hidden is centred too, as the framework centres such dialogs when their
    // initialisation leaves them in place.
    if (page) {
        // placed by its sheet
    } else if (t.style & ui::DIALOG_CENTER || !m_owner.isNull() || !(t.style & ui::STYLE_VISIBLE)) {
        QRect area;
        if (!m_owner.isNull() && m_owner->isVisible())
            area = m_owner->frameGeometry();
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        QRect placed(QPoint(0, 0), m_frame->size());
        placed.moveCenter(area.center());
        m_frame->move(placed.topLeft());
    } else {
        m_frame->move(ui::MulDiv(t.x, m_baseX, 4), ui::MulDiv(t.y, m_baseY, 8));
    }

    const bool focusDefault = m_dialog.OnInitDialog();
    // The texts and the fonts are the dialog's now: a control that needs more room gets it.
    if (!m_destroyed && m_client != nullptr)
        FitControlTexts(m_client, {m_baseX, m_baseY});
    if (m_ended || m_destroyed || page)
        return;
    // A modal dialog shows once it is initialised, with WS_VISIBLE or without.
    Show(true);
    if (focusDefault)
        FocusFirstControl();
}

void QtWindow::FocusFirstControl()
{
    for (const ui::ControlTemplate& control : m_dialog.Template().controls) {
        QWidget* widget = Item(control.id);
        if (widget != nullptr && (control.style & ui::STYLE_TABSTOP) && widget->isEnabled()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void QtWindow::CreateItems()
{
    BuiltControls built = BuildControls(*this, m_dialog.Template(), m_client, {m_baseX, m_baseY});
    m_items = std::move(built.items);
    m_lists = std::move(built.lists);
}

void QtWindow::RunModalLoop()
{
    if (m_ended)
        return;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
}

void QtWindow::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_frame)
        m_frame->hide();
    m_dialog.OnDestroy();
    for (auto& timer : m_timers)
        timer.second->stop();
    // The capture goes with the window that held it.
    if (QWidget* grabber = QWidget::mouseGrabber())
        if (m_frame && m_frame->isAncestorOf(grabber))
            grabber->releaseMouse();
    m_tray.reset();
    // The objects bound to the controls outlive the window: they let go of it here.
    for (auto& bound : m_bound)
        bound.first->Attach(nullptr);
    m_bound.clear();
    m_items.clear();
    m_lists.clear();
    m_client = nullptr;
    m_frame.reset();
    // As the system gives the activation back to the owner of a window that goes, so
    // that the keyboard goes on where it was (no window manager here may do it).
    if (!m_owner.isNull() && m_pageParent.isNull() && m_owner->isVisible())
        m_owner->activateWindow();
}

void QtWindow::RouteCommand(int id, int notifyCode)
{
    if (m_destroyed)
        return;
    if (m_dialog.OnCommand(id, notifyCode))
        return;
    if (id == ui::ID_OK || id == ui::ID_CANCEL)
        EndDialog(id);
}

void QtWindow::RouteNotify(int id, int code)
{
    if (!m_destroyed)
        m_dialog.OnNotify(id, code);
}

void QtWindow::RouteDefaultKey(bool enter)
{
    // A push button that has the focus is the default one while it has it.
    if (enter) {
        auto* focused = m_client != nullptr ? qobject_cast<QPushButton*>(m_client->window()->focusWidget()) : nullptr;
        if (focused != nullptr && m_client->isAncestorOf(focused) && focused->isEnabled()) {
            focused->click();
            return;
        }
    }
    if (m_defaultKeys) {
        m_defaultKeys(enter);
        return;
    }
    if (!enter) {
        RouteCommand(ui::ID_CANCEL, BUTTON_CLICKED);
        return;
    }
    // Enter: the default push button when it can be pressed, else ID_OK.
    for (const ui::ControlTemplate& control : m_dialog.Template().controls) {
        if (IsDefaultButton(control)) {
            QWidget* button = Item(control.id);
            if (button != nullptr && button->isEnabled() && button->isVisible())
                RouteCommand(control.id, BUTTON_CLICKED);
            return;
        }
    }
    RouteCommand(ui::ID_OK, BUTTON_CLICKED);
}

bool QtWindow::RoutePaint() { return !m_destroyed && m_dialog.OnPaint(); }

void QtWindow::RouteMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!m_destroyed)
        m_dialog.OnMessage(message, wParam, lParam);
}

bool QtWindow::BuildTrayMenu(unsigned iconId, ui::PopupMenu& menu)
{
    return !m_destroyed && m_dialog.BuildTrayMenu(iconId, menu);
}

void QtWindow::RouteTrayMenuCommand(unsigned iconId, unsigned command)
{
    if (!m_destroyed)
        m_dialog.OnTrayMenuCommand(iconId, command);
}

ui::WindowHandle QtWindow::Handle() const { return reinterpret_cast<ui::WindowHandle>(m_frame.get()); }

ui::IconHandle QtWindow::LoadIconResource(int resourceId) { return m_toolkit.LoadIconResource(resourceId); }

void QtWindow::SetIcon(ui::IconHandle icon, bool big)
{
    // One window icon serves both sizes here; the big one is the one shown.
    if (big || m_frame->windowIcon().isNull())
        m_frame->setWindowIcon(m_toolkit.IconOf(icon));
}

void QtWindow::SetWindowText(const std::string& text) { m_frame->setWindowTitle(ToQt(text)); }

void QtWindow::SetTimer(unsigned id, unsigned periodMs)
{
    std::unique_ptr<QTimer>& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Ticks that fall due while the thread is busy arrive as one tick afterwards:
        // the event loop fires each timer at most once per pass.
        QObject::connect(timer.get(), &QTimer::timeout, [this, id]() {
            if (!m_destroyed)
                m_dialog.OnTimer(id);
        });
    }
    const unsigned period = std::min<unsigned>(std::max(periodMs, kShortestTimerMs), INT_MAX);
    // Short periods keep their precision; long ones may be shifted by a little so that
    // the process wakes together with others.
    timer->setTimerType(period < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer->start(static_cast<int>(period));  // replaces a running timer of the same id
}

void QtWindow::KillTimer(unsigned id)
{
    // Stopped, not deleted: a timer may be killed from its own tick.
    const auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

void QtWindow::Show(bool visible)
{
    if (!visible) {
        m_frame->hide();
        // A window that is hidden for long (the main window between its showings) needs
        // none of the system's, nor what drawing it took. Let go from the event loop: the
        // hide may come from an event of this very window, which must not go while it is
        // being delivered.
        if (m_pageParent.isNull())
            QTimer::singleShot(0, m_frame.get(), [this] {
                m_frame->ReleaseNativeWindow();
                m_toolkit.ReleaseDrawingCaches();
            });
        return;
    }
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
}

bool QtWindow::IsIconic() const { return m_frame->isMinimized(); }

ui::Rect QtWindow::GetClientRect() const
{
    if (m_client == nullptr)
        return {};
    return {0, 0, m_client->width(), m_client->height()};
}

void QtWindow::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
    if (m_frame)
        m_frame->hide();
    if (m_loop != nullptr)
        m_loop->exit(0);
}

int QtWindow::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    return m_toolkit.RunMessageBox(m_frame && m_frame->isVisible() ? m_frame.get() : nullptr, text, caption, type);
}

bool QtWindow::AddTrayIcon(const ui::TrayIcon& icon)
{
    if (!m_tray)
        m_tray = std::make_unique<TrayIcons>(*this);
    return m_tray->Add(icon);
}

bool QtWindow::ShowTrayIcon(const ui::TrayIcon& icon) { return m_tray && m_tray->Show(icon); }

bool QtWindow::RemoveTrayIcon(const ui::TrayIcon& icon) { return m_tray && m_tray->Remove(icon); }

bool QtWindow::ShowTrayNotification(const ui::TrayIcon& icon, const ui::TrayNotification& notification)
{
    return m_tray && m_tray->Notify(icon, notification);
}

QSystemTrayIcon* QtWindow::TrayIcon(unsigned id) const { return m_tray ? m_tray->Icon(id) : nullptr; }

ui::Point QtWindow::GetCursorPos()
{
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

void QtWindow::SetForegroundWindow()
{
    // Windows needs this for its menu to close when the user clicks elsewhere; a Qt menu
    // closes by itself. A visible window is raised, as the user would expect.
    if (m_frame && m_frame->isVisible()) {
        m_frame->raise();
        m_frame->activateWindow();
    }
}

unsigned QtWindow::TrackPopupMenu(const ui::PopupMenu& menu, unsigned flags, ui::Point at)
{
    QMenu popup;
    for (const ui::MenuItem& item : menu.Items()) {
        if (item.flags & ui::MENU_SEPARATOR) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(ToQt(item.text));
        action->setData(item.id);
        action->setEnabled(!(item.flags & ui::MENU_GRAYED));
    }
    QPoint position(at.x, at.y);
    const QSize size = popup.sizeHint();
    if (flags & ui::TRACK_RIGHT_ALIGN)
        position.rx() -= size.width();
    if (flags & ui::TRACK_BOTTOM_ALIGN)
        position.ry() -= size.height();
    QAction* chosen = popup.exec(position);
    const unsigned id = chosen != nullptr ? chosen->data().toUInt() : 0;
    if (flags & ui::TRACK_RETURN_COMMAND)
        return id;
    // Without TPM_RETURNCMD the choice arrives as a command message.
    if (id != 0)
        QTimer::singleShot(0, m_frame.get(), [this, id]() { RouteCommand(static_cast<int>(id), 0); });
    return id != 0 ? 1 : 0;
}

void QtWindow::PostNullMessage()
{
    // The empty message only wakes the Windows menu code; Qt has nothing to wake.
}

std::unique_ptr<ui::PaintContext> QtWindow::BeginPaint()
{
    return std::make_unique<QtPaintContext>(m_toolkit, m_paintTarget);
}

std::string QtWindow::GetItemText(int id)
{
    QWidget* widget = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return FromQt(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return FromQt(button->text());
    if (auto* item = dynamic_cast<StaticItem*>(widget))
        return FromQt(item->Text());
    if (auto* combo = dynamic_cast<ComboItem*>(widget))
        return FromQt(combo->currentText());  // the chosen item, as the closed box shows it
    return std::string();
}

void QtWindow::SetItemText(int id, const std::string& text)
{
    QWidget* widget = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(ToQt(text));
        edit->setCursorPosition(0);  // the start of the text shows, as in an edit control
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(ToQt(text));
    } else if (auto* item = dynamic_cast<StaticItem*>(widget)) {
        item->SetText(ToQt(text));
    }
}

int QtWindow::GetCheck(int id)
{
    auto* button = qobject_cast<QAbstractButton*>(Item(id));
    return button != nullptr && button->isChecked() ? ui::CHECK_CHECKED : ui::CHECK_CLEAR;
}

void QtWindow::SetCheck(int id, int state)
{
    if (auto* button = qobject_cast<QAbstractButton*>(Item(id)))
        button->setChecked(state == ui::CHECK_CHECKED);
}

void QtWindow::EnableItem(int id, bool enable)
{
    if (QWidget* widget = Item(id))
        widget->setEnabled(enable);
}

void QtWindow::SetFocusItem(int id)
{
    if (QWidget* widget = Item(id))
        widget->setFocus(Qt::OtherFocusReason);
}

void QtWindow::SelectItemText(int id)
{
    if (auto* edit = qobject_cast<QLineEdit*>(Item(id)))
        edit->selectAll();
}

ui::ComboBoxHost* QtWindow::GetComboBox(int id) { return dynamic_cast<ComboItem*>(Item(id)); }

void QtWindow::AttachControl(int id, ui::Control& control)
{
    QWidget* widget = Item(id);
    if (widget == nullptr)
        return;
    m_bound.emplace_back(&control, std::make_unique<QtControlHost>(*this, widget));
    control.Attach(m_bound.back().second.get());
    if (auto* item = dynamic_cast<StaticItem*>(widget))
        item->Bind(&control);
}

ui::ListViewHost* QtWindow::GetListView(int id)
{
    const auto it = m_lists.find(id);
    return it == m_lists.end() ? nullptr : it->second.get();
}

int QtWindow::RunModal(ui::Dialog& dialog) { return m_toolkit.DoModal(dialog, this); }

bool QtWindow::RunFileDialog(const ui::FileDialogRequest& request, std::string& path)
{
    // The filter's pairs as Qt's "label (masks)". "*.*" is every file, as on Windows,
    // names without a dot too. Programs here carry no ".exe": a filter of programs alone
    // shows the folders and the files the user may run.
    QStringList filters;
    bool programsOnly = false;
    const std::vector<ui::FileFilter> pairs = ui::ParseFileFilter(request.filter);
    for (const ui::FileFilter& filter : pairs) {
        QStringList masks = ToQt(filter.pattern).split(';', Qt::SkipEmptyParts);
        for (QString& mask : masks)
            mask = mask.trimmed() == "*.*" ? QString("*") : mask.trimmed();
        const bool programs = masks.size() == 1 && masks[0].compare("*.exe", Qt::CaseInsensitive) == 0;
        programsOnly = programs && (programsOnly || filters.isEmpty());
        filters << FilterLabel(ToQt(filter.text)) + " (" + (programs ? QString("*") : masks.join(' ')) + ")";
    }
    QFileDialog dialog(m_frame ? m_frame->window() : nullptr);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // OFN_PATHMUSTEXIST without OFN_FILEMUSTEXIST: a new name in an existing folder will do.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (programsOnly)
        dialog.setProxyModel(new ProgramsOnly(&dialog));
    // It starts in the folder of what the field holds, when that is a path to a folder
    // that is there (a command line or a web address is not).
    if (!request.startNear.empty()) {
        const QFileInfo near(ToQt(request.startNear));
        const QDir folder = near.isDir() ? QDir(near.absoluteFilePath()) : near.absoluteDir();
        if (near.isAbsolute() && folder.exists())
            dialog.setDirectory(folder);
    }
    if (!request.fileName.empty())
        dialog.selectFile(ToQt(request.fileName));
    // The default extension goes on a new name typed without one, never on a file that
    // is there (Qt's own default suffix would rename an existing "xterm" to "xterm.EXE").
    QString extension = ToQt(request.defaultExt);
    if (programsOnly || extension.contains('*') || extension.contains('?'))
        extension.clear();

    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        QFileInfo chosen(dialog.selectedFiles().first());
        if (!chosen.exists() && !extension.isEmpty() && !chosen.fileName().contains('.'))
            chosen.setFile(chosen.absoluteFilePath() + '.' + extension);
        if ((request.flags & ui::FILE_PATHMUSTEXIST) && !chosen.absoluteDir().exists()) {
            // As the system's dialog does: say so and let the user choose again.
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                                 ToQt(Text(TXT_FILE_PATH_MISSING)).arg(QDir::toNativeSeparators(chosen.absolutePath())));
            continue;
        }
        // A name whose bytes are no UTF-8 comes with replacement characters: it would name
        // another file.
        const QString full = QDir::toNativeSeparators(chosen.absoluteFilePath());
        if (full.contains(QChar::ReplacementCharacter)) {
            QMessageBox::warning(&dialog, dialog.windowTitle(), ToQt(Text(TXT_FILE_NAME_UNSTORABLE)).arg(full));
            continue;
        }
        path = FromQt(full);
        return true;
    }
    return false;
}

}  // namespace shell_qt
