#pragma once
// A window that records what its dialog asked of it. Icon handles equal the resource
// ids they were loaded from, so a test reads the tray record's icon as 128 or 129.
// events holds one line per call that matters for order, shared with other fakes of
// the same test when they are given it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakeComboBox.h"
#include "fakes/FakeControlHost.h"
#include "fakes/FakeListView.h"
#include "ui/Menu.h"
#include "ui/Window.h"

class FakeWindowHost final : public ui::WindowHost {
public:
    // One call on the tray icon: the icon as the call gave it, and for a notification,
    // that.
    struct TrayCall {
        enum Kind { Add, Show, Remove, Notify } kind;
        ui::TrayIcon icon;
        ui::TrayNotification notification;
        const std::string& Tip() const { return icon.tip; }
    };
    struct MessageBoxCall {
        std::string text;
        std::string caption;
        unsigned type;
    };
    struct MenuCall {
        ui::PopupMenu menu;
        unsigned flags;
        ui::Point at;
    };
    struct Item {
        std::string text;
        int check = ui::CHECK_CLEAR;
        bool enabled = true;
    };
    // What one painting drew.
    struct Paint {
        bool erasedIconBackground = false;
        std::vector<std::pair<int, int>> iconPositions;
        std::vector<ui::IconHandle> icons;
        ui::Size imageSize;  // of the off-screen image, when one was made
        int imagesMade = 0;
        std::vector<std::pair<ui::Rect, ui::Color>> fills;
        std::vector<ui::Size> copies;
        bool ended = false;
    };

    ui::WindowHandle Handle() const override { return handle; }

    ui::IconHandle LoadIconResource(int resourceId) override;
    void SetIcon(ui::IconHandle icon, bool big) override;
    void SetWindowText(const std::string& text) override;
    void SetTimer(unsigned id, unsigned periodMs) override;
    void KillTimer(unsigned id) override;
    void Show(bool visible) override;
    bool IsIconic() const override { return iconic; }
    ui::Rect GetClientRect() const override { return clientRect; }
    void EndDialog(int result) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    bool AddTrayIcon(const ui::TrayIcon& icon) override;
    bool ShowTrayIcon(const ui::TrayIcon& icon) override;
    bool RemoveTrayIcon(const ui::TrayIcon& icon) override;
    bool ShowTrayNotification(const ui::TrayIcon& icon, const ui::TrayNotification& notification) override;
    // The icon calls (Add, Show, Remove) and the notifications, each in order.
    std::vector<TrayCall> IconCalls() const;
    std::vector<ui::TrayNotification> Notifications() const;
    ui::Point GetCursorPos() override;
    void SetForegroundWindow() override;
    unsigned TrackPopupMenu(const ui::PopupMenu& menu, unsigned flags, ui::Point at) override;
    void PostNullMessage() override;
    std::unique_ptr<ui::PaintContext> BeginPaint() override;

    std::string GetItemText(int id) override { return items[id].text; }
    void SetItemText(int id, const std::string& text) override { items[id].text = text; }
    int GetCheck(int id) override { return items[id].check; }
    void SetCheck(int id, int state) override { items[id].check = state; }
    void EnableItem(int id, bool enable) override { items[id].enabled = enable; }
    void SetFocusItem(int id) override
    {
        focusedItem = id;
        focusHistory.push_back(id);
    }
    void SelectItemText(int id) override { selectedItem = id; }
    void AttachControl(int id, ui::Control& control) override;
    ui::ListViewHost* GetListView(int id) override { return &listViews[id]; }
    ui::ComboBoxHost* GetComboBox(int id) override { return &comboBoxes[id]; }
    // Records the request and gives onFileDialog's answer (cancel when unset).
    bool RunFileDialog(const ui::FileDialogRequest& request, std::string& path) override;
    // Records the dialog's template id and gives onModal's answer (ID_CANCEL when unset).
    int RunModal(ui::Dialog& dialog) override;
    // Plays a modal dialog on a window of its own, as a toolkit does: the template's
    // disabled controls start disabled, OnInitDialog, then user, then OnDestroy. The
    // result the dialog ended with; ID_CANCEL when user left it open.
    static int PlayModal(ui::Dialog& dialog, const std::function<void(FakeWindowHost&)>& user);

    // What the window answers.
    ui::WindowHandle handle = 0x1234;
    int messageBoxAnswer = ui::ID_OK;
    bool trayResult = true;
    bool iconic = false;
    ui::Rect clientRect{0, 0, 351, 201};
    ui::Point cursorPos{1200, 780};
    unsigned menuAnswer = 0;                              // the command TrackPopupMenu returns
    std::function<void(const ui::PopupMenu&)> onTrack;   // runs while the menu is open
    // The file the user confirms in a file dialog; nothing for Cancel.
    std::function<std::optional<std::string>(const ui::FileDialogRequest&)> onFileDialog;
    std::function<int(ui::Dialog&)> onModal;  // plays a dialog RunModal runs

    // What the dialog asked, in order.
    std::vector<std::string> events;
    std::vector<int> loadedIcons;
    ui::IconHandle bigIcon = 0;
    ui::IconHandle smallIcon = 0;
    std::string windowText;
    std::map<unsigned, unsigned> timers;  // running timers: id -> period
    std::vector<unsigned> killedTimers;
    std::vector<bool> shows;
    std::vector<int> endResults;
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<TrayCall> trayCalls;
    std::vector<MenuCall> menus;
    std::vector<Paint> paints;
    std::map<int, Item> items;
    int focusedItem = 0;
    int selectedItem = 0;
    std::vector<int> attachedControls;  // ids, in the order they were bound
    FakeCapture capture;
    std::map<int, std::unique_ptr<FakeControlHost>> controlHosts;
    std::map<int, ui::Control*> controls;  // the objects bound, by id
    std::map<int, FakeListView> listViews;
    std::map<int, FakeComboBox> comboBoxes;
    std::vector<ui::FileDialogRequest> fileDialogs;
    std::vector<int> modalTemplates;  // of the dialogs RunModal ran
    std::vector<int> focusHistory;  // every SetFocusItem, in order

private:
    class PaintContext;
    class Image;
};
