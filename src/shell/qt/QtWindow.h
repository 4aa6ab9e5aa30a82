#pragma once
// The window of one of our dialogs over Qt Widgets: the widgets placed from the dialog's
// template, what the dialog asks of its window (WindowHost), and the routing of the
// widgets' events to the dialog's handlers and to the bound controls.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "ui/Dialog.h"
#include "ui/Control.h"
#include "ui/Window.h"

class QEventLoop;
class QSystemTrayIcon;
class QTimer;

namespace shell_qt {

class QtListView;
class QtToolkit;
class TrayIcons;
class ClientArea;
class DialogFrame;

class QtWindow final : public ui::WindowHost {
public:
    // owner: the window of the owning dialog, or none for a top-level window. With
    // pageParent the window is a page of a property sheet: a child widget of pageParent,
    // shown by the sheet.
    QtWindow(QtToolkit& toolkit, ui::Dialog& dialog, QWidget* owner, QWidget* pageParent = nullptr);
    ~QtWindow() override;
    QtWindow(const QtWindow&) = delete;
    QtWindow& operator=(const QtWindow&) = delete;

    // Makes the widgets from the template, runs OnInitDialog, and shows the window when
    // its template makes it visible (unless the dialog ended itself meanwhile).
    void Initialise();
    // Runs the modal loop until EndDialog.
    void RunModalLoop();
    // Runs OnDestroy and takes the widgets down.
    void Destroy();
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

    QWidget* Widget() const;  // the top-level window
    QWidget* Client() const;  // its client area, which the controls sit in
    QWidget* Item(int id) const;
    QtToolkit& Toolkit() const { return m_toolkit; }
    // The tray icon of id that this window added, if any.
    QSystemTrayIcon* TrayIcon(unsigned id) const;
    ui::Dialog& DialogObject() const { return m_dialog; }
    // The font of the dialog's template and its base units (pixels per 4 horizontal and
    // 8 vertical dialog units).
    QFont DialogFont() const;

    // Events from the widgets. A command that the dialog leaves unhandled ends the dialog
    // when it is ID_OK or ID_CANCEL. Default keys: Enter presses the default push button
    // (ID_OK without one), Esc is ID_CANCEL.
    void RouteCommand(int id, int notifyCode);
    void RouteNotify(int id, int code);
    void RouteDefaultKey(bool enter);
    // The keys a page leaves to its sheet (Enter true, Esc false).
    void SetDefaultKeyHandler(std::function<void(bool enter)> handler) { m_defaultKeys = std::move(handler); }
    // Gives the focus to the first enabled tab stop, as a dialog does when it opens.
    void FocusFirstControl();
    bool RoutePaint();  // false: the dialog leaves painting to the toolkit
    void RouteMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // The tray menu of icon iconId from the dialog, and a command chosen in it.
    bool BuildTrayMenu(unsigned iconId, ui::PopupMenu& menu);
    void RouteTrayMenuCommand(unsigned iconId, unsigned command);

    ui::WindowHandle Handle() const override;
    ui::IconHandle LoadIconResource(int resourceId) override;
    void SetIcon(ui::IconHandle icon, bool big) override;
    void SetWindowText(const std::string& text) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void Show(bool visible) override;
    bool IsIconic() const override;
    ui::Rect GetClientRect() const override;
    void EndDialog(int result) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    bool AddTrayIcon(const ui::TrayIcon& icon) override;
    bool ShowTrayIcon(const ui::TrayIcon& icon) override;
    bool RemoveTrayIcon(const ui::TrayIcon& icon) override;
    bool ShowTrayNotification(const ui::TrayIcon& icon, const ui::TrayNotification& notification) override;
    ui::Point GetCursorPos() override;
    void SetForegroundWindow() override;
    unsigned TrackPopupMenu(const ui::PopupMenu& menu, unsigned flags, ui::Point at) override;
    void PostNullMessage() override;
    std::unique_ptr<ui::PaintContext> BeginPaint() override;

    std::string GetItemText(int id) override;
    void SetItemText(int id, const std::string& text) override;
    int GetCheck(int id) override;
    void SetCheck(int id, int state) override;
    void EnableItem(int id, bool enable) override;
    void SetFocusItem(int id) override;
    void SelectItemText(int id) override;
    void AttachControl(int id, ui::Control& control) override;
    ui::ComboBoxHost* GetComboBox(int id) override;
    ui::ListViewHost* GetListView(int id) override;
    bool RunFileDialog(const ui::FileDialogRequest& request, std::string& path) override;
    int RunModal(ui::Dialog& dialog) override;

    // The painter of the paint event being handled, for BeginPaint.
    void SetPaintTarget(QWidget* target) { m_paintTarget = target; }

private:
    void CreateItems();

    QtToolkit& m_toolkit;
    ui::Dialog& m_dialog;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_pageParent;
    std::function<void(bool)> m_defaultKeys;
    std::unique_ptr<DialogFrame> m_frame;
    ClientArea* m_client = nullptr;  // owned by m_frame
    std::map<int, QWidget*> m_items;  // owned by m_client
    std::map<int, std::unique_ptr<QtListView>> m_lists;
    std::vector<std::pair<ui::Control*, std::unique_ptr<ui::ControlHost>>> m_bound;
    std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
    std::unique_ptr<TrayIcons> m_tray;
    QEventLoop* m_loop = nullptr;
    QWidget* m_paintTarget = nullptr;
    int m_baseX = 6;
    int m_baseY = 13;
    bool m_ended = false;
    bool m_destroyed = false;
    int m_result = 0;
};

}  // namespace shell_qt
