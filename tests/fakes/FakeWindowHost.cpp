/*
 * Acts as a dialog's window by writing down each request and answering from public fields that the
 * test sets. Painting goes through a PaintContext and, for off-screen drawing, an Image, both of
 * which write into one Paint record in paints. PlayModal puts the pieces together: it takes a
 * dialog through its whole life on a temporary window, with a callback in the user's place. Many
 * calls also add a line to events, so a test can check their order across different kinds of
 * request.
 */
#include "fakes/FakeWindowHost.h"

#include "base/Format.h"
#include "ui/Dialog.h"

// Fills land directly in the Paint record it refers to. That record sits in the paints vector,
// which may move its elements when it grows, so an image has to be finished with before the next
// BeginPaint.
class FakeWindowHost::Image final : public ui::OffscreenImage {
public:
    explicit Image(Paint& paint) : m_paint(paint) {}
    void FillSolidRect(const ui::Rect& rect, ui::Color color) override { m_paint.fills.push_back({rect, color}); }

private:
    Paint& m_paint;
};

// Finds its record by index on each access, because a later BeginPaint may move the elements of
// paints. The window must outlive the context, whose destructor still writes to the record.
class FakeWindowHost::PaintContext final : public ui::PaintContext {
public:
    PaintContext(FakeWindowHost& window, std::size_t index) : m_window(window), m_index(index) {}
    // Destroying the context is what ends the painting, so ended stays false as long as the dialog
    // holds on to it.
    ~PaintContext() override { Record().ended = true; }

    void EraseIconBackground() override { Record().erasedIconBackground = true; }
    ui::Size SystemIconSize() const override { return {32, 32}; }
    void DrawIcon(int x, int y, ui::IconHandle icon) override
    {
        Record().iconPositions.push_back({x, y});
        Record().icons.push_back(icon);
    }
    std::unique_ptr<ui::OffscreenImage> CreateOffscreenImage(int width, int height) override
    {
        Record().imageSize = {width, height};
        ++Record().imagesMade;
        return std::make_unique<Image>(Record());
    }
    void CopyToScreen(const ui::OffscreenImage&, int width, int height) override
    {
        // Only the size is kept; what the image contains is already in fills.
        Record().copies.push_back({width, height});
    }

private:
    Paint& Record() const { return m_window.paints[m_index]; }
    FakeWindowHost& m_window;
    std::size_t m_index;
};

ui::IconHandle FakeWindowHost::LoadIconResource(int resourceId)
{
    loadedIcons.push_back(resourceId);
    events.push_back(StrFormat("LoadIcon %d", resourceId));
    return static_cast<ui::IconHandle>(resourceId);
}

void FakeWindowHost::SetIcon(ui::IconHandle icon, bool big)
{
    (big ? bigIcon : smallIcon) = icon;
    events.push_back(StrFormat("SetIcon %s %u", big ? "big" : "small", static_cast<unsigned>(icon)));
}

void FakeWindowHost::SetWindowText(const std::string& text)
{
    windowText = text;
    events.push_back("SetWindowText " + text);
}

void FakeWindowHost::SetTimer(unsigned id, unsigned periodMs)
{
    // Setting a running timer again replaces its period instead of adding a second entry.
    timers[id] = periodMs;
    events.push_back(StrFormat("SetTimer %u %u", id, periodMs));
}

void FakeWindowHost::KillTimer(unsigned id)
{
    timers.erase(id);
    // Recorded even when no such timer was running, so killedTimers can hold ids that timers never
    // had.
    killedTimers.push_back(id);
    events.push_back(StrFormat("KillTimer %u", id));
}

void FakeWindowHost::Show(bool visible)
{
    shows.push_back(visible);
    events.push_back(visible ? "Show" : "Hide");
}

void FakeWindowHost::EndDialog(int result)
{
    // Nothing closes here: the dialog keeps running and may end again, and each result is kept in
    // order.
    endResults.push_back(result);
    events.push_back(StrFormat("EndDialog %d", result));
}

int FakeWindowHost::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    messageBoxes.push_back({text, caption, type});
    events.push_back("MessageBox " + text);
    return messageBoxAnswer;
}

bool FakeWindowHost::AddTrayIcon(const ui::TrayIcon& icon)
{
    // The call is recorded before the answer is given, so attempts that fail because trayResult is
    // false are listed as well. The other tray calls do the same.
    trayCalls.push_back({TrayCall::Add, icon, {}});
    events.push_back("TrayIcon Add");
    return trayResult;
}

bool FakeWindowHost::ShowTrayIcon(const ui::TrayIcon& icon)
{
    trayCalls.push_back({TrayCall::Show, icon, {}});
    events.push_back("TrayIcon Show");
    return trayResult;
}

bool FakeWindowHost::RemoveTrayIcon(const ui::TrayIcon& icon)
{
    trayCalls.push_back({TrayCall::Remove, icon, {}});
    events.push_back("TrayIcon Remove");
    return trayResult;
}

bool FakeWindowHost::ShowTrayNotification(const ui::TrayIcon& icon, const ui::TrayNotification& notification)
{
    trayCalls.push_back({TrayCall::Notify, icon, notification});
    events.push_back("TrayNotification");
    return trayResult;
}

// Filters trayCalls, where icon calls and notifications share one list that keeps their order
// relative to each other. Notifications takes the other half.
std::vector<FakeWindowHost::TrayCall> FakeWindowHost::IconCalls() const
{
    std::vector<TrayCall> calls;
    for (const TrayCall& call : trayCalls)
        if (call.kind != TrayCall::Notify)
            calls.push_back(call);
    return calls;
}

std::vector<ui::TrayNotification> FakeWindowHost::Notifications() const
{
    std::vector<ui::TrayNotification> shown;
    for (const TrayCall& call : trayCalls)
        if (call.kind == TrayCall::Notify)
            shown.push_back(call.notification);
    return shown;
}

ui::Point FakeWindowHost::GetCursorPos()
{
    events.push_back("GetCursorPos");
    return cursorPos;
}

void FakeWindowHost::SetForegroundWindow() { events.push_back("SetForegroundWindow"); }

unsigned FakeWindowHost::TrackPopupMenu(const ui::PopupMenu& menu, unsigned flags, ui::Point at)
{
    menus.push_back({menu, flags, at});
    events.push_back(StrFormat("TrackPopupMenu %X", flags));
    if (onTrack)
        onTrack(menu);
    // Read after onTrack, so the callback can choose the command while the menu is open.
    return menuAnswer;
}

void FakeWindowHost::PostNullMessage() { events.push_back("PostNullMessage"); }

std::unique_ptr<ui::PaintContext> FakeWindowHost::BeginPaint()
{
    paints.emplace_back();
    // The context gets the index of the record just added: 0 for the first painting, 1 for the
    // second.
    return std::make_unique<PaintContext>(*this, paints.size() - 1);
}

void FakeWindowHost::AttachControl(int id, ui::Control& control)
{
    attachedControls.push_back(id);
    std::unique_ptr<FakeControlHost>& host = controlHosts[id];
    // The handle is derived from the id, so control 16 gets 0x2010. The controls of one window
    // share its capture, and the map owns the host, which the control only points to.
    host = std::make_unique<FakeControlHost>(capture, static_cast<ui::WindowHandle>(0x2000 + id));
    control.Attach(host.get());
    controls[id] = &control;
}

bool FakeWindowHost::RunFileDialog(const ui::FileDialogRequest& request, std::string& path)
{
    fileDialogs.push_back(request);
    events.push_back("FileDialog " + request.filter);
    // With no callback set this counts as Cancel, and on Cancel the caller's path is left
    // untouched.
    const std::optional<std::string> chosen = onFileDialog ? onFileDialog(request) : std::nullopt;
    if (!chosen)
        return false;
    path = *chosen;
    return true;
}

int FakeWindowHost::RunModal(ui::Dialog& dialog)
{
    modalTemplates.push_back(dialog.Template().id);
    events.push_back(StrFormat("RunModal %d", dialog.Template().id));
    return onModal ? onModal(dialog) : ui::ID_CANCEL;
}

int FakeWindowHost::PlayModal(ui::Dialog& dialog, const std::function<void(FakeWindowHost&)>& user)
{
    FakeWindowHost window;
    // Goes before Attach and OnInitDialog, so that the dialog finds the template's state and its
    // own EnableItem calls have the last word. Controls with ID_STATIC are passed over and get no
    // item.
    for (const ui::ControlTemplate& control : dialog.Template().controls)
        if (control.id != ui::ID_STATIC)
            window.items[control.id].enabled = (control.style & ui::STYLE_DISABLED) == 0;
    dialog.Attach(window);
    dialog.OnInitDialog();
    user(window);
    // The dialog must be detached before this function returns, since the window is a local object
    // and goes with it.
    dialog.OnDestroy();
    dialog.Detach();
    // The first EndDialog decides: after EndDialog(5) and then EndDialog(7) the result is 5. The
    // user callback runs to its end either way.
    return window.endResults.empty() ? ui::ID_CANCEL : window.endResults.front();
}
