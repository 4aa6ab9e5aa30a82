/*
 * Ties one dialog window to its ui::Dialog in both directions. DoModal's session reaches
 * DialogProcedure with WM_INITDIALOG, which creates the Win32Window, attaches it to the dialog and
 * keeps the session pointer in the window's DWLP_USER slot. Later messages go through that pointer
 * to HandleMessage, which offers them to the dialog's handlers and leaves the refused ones to the
 * dialog manager. In the other direction the dialog calls the window's methods, which turn UTF-8
 * texts and ui types into Win32 calls. EndDialog just records the result and wakes the modal loop,
 * so the window object outlives the handler that asked for the end.
 */
#include "shell/win32/Win32Window.h"

#include <vector>

#include "shell/win32/ComboBox.h"
#include "shell/win32/ControlTexts.h"
#include "shell/win32/ListView.h"
#include "shell/win32/Text.h"
#include "shell/win32/TrayRecord.h"
#include "shell/win32/Win32Control.h"
#include "shell/win32/Win32Toolkit.h"

namespace shell_win32 {

namespace {

// Off-screen drawing: a bitmap compatible with the paint context selected into a
// memory context; both are freed with the object.
class Win32OffscreenImage final : public ui::OffscreenImage {
public:
    // The bitmap is made from the paint context, not from the new memory context: a fresh memory
    // context holds a 1x1 monochrome bitmap, and a bitmap compatible with that would have no
    // colours.
    Win32OffscreenImage(HDC paintDc, int width, int height)
        : m_dc(::CreateCompatibleDC(paintDc)), m_bitmap(::CreateCompatibleBitmap(paintDc, width, height))
    {
        // The context's original bitmap is kept because the destructor must select it back: GDI
        // does not delete a bitmap that is still selected into a context.
        m_previous = ::SelectObject(m_dc, m_bitmap);
    }
    ~Win32OffscreenImage() override
    {
        ::SelectObject(m_dc, m_previous);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    // A copy would free the same context and bitmap a second time.
    Win32OffscreenImage(const Win32OffscreenImage&) = delete;
    Win32OffscreenImage& operator=(const Win32OffscreenImage&) = delete;

    // A solid fill as the framework draws it: an opaque empty text over the rectangle.
    void FillSolidRect(const ui::Rect& rect, ui::Color color) override
    {
        // The right and bottom edges are not painted: {0, 0, 10, 5} fills columns 0 to 9 and rows
        // 0 to 4.
        const RECT r{rect.left, rect.top, rect.right, rect.bottom};
        ::SetBkColor(m_dc, color);
        ::ExtTextOutW(m_dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
};

// One painting of the window: the constructor calls BeginPaint and the destructor EndPaint, so the
// object's lifetime is the span in which drawing is possible. It has to be destroyed before the
// WM_PAINT handler returns.
class Win32PaintContext final : public ui::PaintContext {
public:
    explicit Win32PaintContext(HWND hwnd) : m_hwnd(hwnd) { m_dc = ::BeginPaint(m_hwnd, &m_paint); }
    ~Win32PaintContext() override { ::EndPaint(m_hwnd, &m_paint); }
    Win32PaintContext(const Win32PaintContext&) = delete;
    Win32PaintContext& operator=(const Win32PaintContext&) = delete;

    // The window itself is asked to erase, and it gets this painting's context, so the background
    // lands in the same context the icon is drawn into next.
    void EraseIconBackground() override
    {
        ::SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_dc), 0);
    }
    ui::Size SystemIconSize() const override
    {
        return {::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
    }
    void DrawIcon(int x, int y, ui::IconHandle icon) override
    {
        ::DrawIcon(m_dc, x, y, reinterpret_cast<HICON>(icon));
    }
    std::unique_ptr<ui::OffscreenImage> CreateOffscreenImage(int width, int height) override
    {
        return std::make_unique<Win32OffscreenImage>(m_dc, width, height);
    }
    // The cast is unchecked: the image must come from CreateOffscreenImage, which makes a
    // Win32OffscreenImage. The copy starts at the top left corner of both contexts.
    void CopyToScreen(const ui::OffscreenImage& image, int width, int height) override
    {
        const auto& source = static_cast<const Win32OffscreenImage&>(image);
        ::BitBlt(m_dc, 0, 0, width, height, source.Dc(), 0, 0, SRCCOPY);
    }

private:
    HWND m_hwnd;
    // EndPaint needs the very structure BeginPaint filled, so it lives as long as the context.
    PAINTSTRUCT m_paint{};
    // Belongs to the BeginPaint and EndPaint pair; it is not released on its own.
    HDC m_dc = nullptr;
};

}  // namespace

// Windows gives every caller that registers the same string the same message number for the
// session, which is how the shell's broadcast can be recognized here. The number is known at run
// time only.
Win32Window::Win32Window(HWND hwnd, Win32Toolkit& toolkit, ui::Dialog& dialog)
    : m_hwnd(hwnd), m_toolkit(toolkit), m_dialog(dialog), m_taskbarCreated(::RegisterWindowMessageW(L"TaskbarCreated"))
{
}

// Defined here and not in the header because the maps own controls, lists and combo boxes through
// unique_ptr, and the header merely declares those classes; destroying them needs the full types.
Win32Window::~Win32Window() = default;

// Each case either returns an answer with handled still true or breaks out of the switch, which
// sets handled to false and leaves the message to the dialog manager. A new case must keep to one
// of these two ways.
INT_PTR Win32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    switch (message) {
    case WM_TIMER:
        m_dialog.OnTimer(static_cast<unsigned>(wParam));
        return TRUE;
    case WM_COMMAND: {
        // wParam packs two numbers: the low word is the control or menu id, the high word the
        // notification code. The code is 0, which is BN_CLICKED, for menu items and for Enter and
        // Esc too.
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (m_dialog.OnCommand(id, code))
            return TRUE;
        // The default answers of Enter and Esc: the dialog ends with their id.
        if ((id == IDOK || id == IDCANCEL) && code == BN_CLICKED) {
            // Reached when OnCommand has refused the click, so a dialog that answers true for
            // IDOK, say after finding a wrong entry, stays open.
            EndDialog(id);
            return TRUE;
        }
        break;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Notification codes are unsigned in NMHDR but defined as negative numbers; the cast
        // restores the sign, so NM_CLICK arrives as -2.
        if (m_dialog.OnNotify(static_cast<int>(header->idFrom), static_cast<int>(header->code)))
            return TRUE;
        break;
    }
    case WM_PAINT:
        // A dialog that answers true must have gone through BeginPaint, or the area stays invalid
        // and Windows sends WM_PAINT again. On false the default processing validates it.
        if (m_dialog.OnPaint())
            return TRUE;
        break;
    case WM_QUERYDRAGICON:
        // WM_QUERYDRAGICON and the WM_CTLCOLOR messages are among the few whose result a dialog
        // procedure returns directly, without DWLP_MSGRESULT; so the handle itself is the return
        // value here and below.
        if (const ui::IconHandle icon = m_dialog.OnQueryDragIcon())
            return static_cast<INT_PTR>(icon);
        break;
    case WM_CTLCOLORSTATIC: {
        // lParam is the control's window handle and wParam its device context. Controls that were
        // not bound with AttachControl, and bound ones that give no brush, keep the default
        // colours.
        const auto bound = m_controls.find(reinterpret_cast<HWND>(lParam));
        if (bound == m_controls.end())
            break;
        Win32DeviceContext dc(reinterpret_cast<HDC>(wParam));
        if (const ui::BrushHandle brush = bound->second->Object().OnCtlColor(dc))
            return static_cast<INT_PTR>(brush);
        break;
    }
    // The dialog is told, yet the message still counts as not handled, so the dialog manager does
    // its own part as well.
    case WM_DESTROY:
        m_dialog.OnDestroy();
        break;
    default:
        // This cannot be a case label, as the number is not a constant. The test against 0 matters
        // because a failed registration gives 0, which is also WM_NULL, the message EndDialog and
        // PostNullMessage post.
        if (message == m_taskbarCreated && m_taskbarCreated != 0) {
            m_dialog.OnTaskbarCreated();
            return TRUE;
        }
        // From WM_USER up to 0xBFFF lie the messages private to a window or program; registered
        // ones start at 0xC000. The dialog manager's DM_GETDEFID and DM_SETDEFID are in this range
        // too, so OnMessage must answer false for numbers it does not know.
        if (message >= WM_USER && message < 0xC000 &&
            m_dialog.OnMessage(message, static_cast<std::uintptr_t>(wParam), static_cast<std::intptr_t>(lParam)))
            return TRUE;
        break;
    }
    handled = false;
    return FALSE;
}

ui::WindowHandle Win32Window::Handle() const { return reinterpret_cast<ui::WindowHandle>(m_hwnd); }

ui::IconHandle Win32Window::LoadIconResource(int resourceId) { return m_toolkit.LoadIconResource(resourceId); }

void Win32Window::SetIcon(ui::IconHandle icon, bool big)
{
    // The small icon gets the picture drawn at its own size, not the large one shrunk.
    const HICON picture = big ? reinterpret_cast<HICON>(icon) : m_toolkit.SmallIconOf(icon);
    ::SendMessageW(m_hwnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(picture));
}

void Win32Window::SetWindowText(const std::string& text) { ::SetWindowTextW(m_hwnd, Widen(text).c_str()); }

// Without a callback the timer arrives as WM_TIMER with its id in wParam, and HandleMessage passes
// it to OnTimer. Setting an id that is already running replaces that timer.
void Win32Window::SetTimer(unsigned id, unsigned periodMs) { ::SetTimer(m_hwnd, id, periodMs, nullptr); }

// A WM_TIMER already in the queue is not taken back, so OnTimer may still run once after this.
void Win32Window::KillTimer(unsigned id) { ::KillTimer(m_hwnd, id); }

void Win32Window::Show(bool visible) { ::ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE); }

bool Win32Window::IsIconic() const { return ::IsIconic(m_hwnd) != FALSE; }

ui::Rect Win32Window::GetClientRect() const
{
    // Client coordinates start at 0, 0, so right and bottom are the width and the height. The
    // zeroed structure gives an empty rectangle if the call fails.
    RECT r{};
    ::GetClientRect(m_hwnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The modal loop of DoModal sees the flag once this message has woken it.
void Win32Window::EndDialog(int result)
{
    // The first call decides the result; a later one, even with another id, changes nothing.
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
    ::PostMessageW(m_hwnd, WM_NULL, 0, 0);
}

// Has no owner window, unlike the window's own MessageBox below, so it works before any dialog
// exists and disables none.
int Win32Toolkit::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    return ::MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption.empty() ? m_applicationName : caption).c_str(),
                         type);
}

// This dialog owns the box and is disabled while it is open. The box runs its own message loop, so
// timers and other messages can enter HandleMessage before this returns.
int Win32Window::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    // The framework's own messages carry the application's name.
    const std::string& title = caption.empty() ? m_toolkit.ApplicationName() : caption;
    return ::MessageBoxW(m_hwnd, Widen(text).c_str(), Widen(title).c_str(), type);
}

// False means that the shell did not take the icon, for instance because no taskbar is running
// yet; the TaskbarCreated broadcast tells the dialog when there is one.
bool Win32Window::AddTrayIcon(const ui::TrayIcon& icon)
{
    NOTIFYICONDATAW record = TrayIconRecord(m_hwnd, icon, TrayPicture(icon));
    return ::Shell_NotifyIconW(NIM_ADD, &record) != FALSE;
}

bool Win32Window::ShowTrayIcon(const ui::TrayIcon& icon)
{
    NOTIFYICONDATAW record = TrayIconRecord(m_hwnd, icon, TrayPicture(icon));
    return ::Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

bool Win32Window::RemoveTrayIcon(const ui::TrayIcon& icon)
{
    NOTIFYICONDATAW record = TrayIconRecord(m_hwnd, icon, TrayPicture(icon));
    return ::Shell_NotifyIconW(NIM_DELETE, &record) != FALSE;
}

// A notification is a change to an icon already in the tray, hence NIM_MODIFY: without an earlier
// successful AddTrayIcon the shell refuses it and this gives false.
bool Win32Window::ShowTrayNotification(const ui::TrayIcon& icon, const ui::TrayNotification& notification)
{
    NOTIFYICONDATAW record = TrayNotificationRecord(m_hwnd, icon, notification);
    return ::Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

HICON Win32Window::TrayPicture(const ui::TrayIcon& icon)
{
    // The tray shows the small size: its own picture of the icon, sharp at every scale.
    return m_toolkit.SmallIconOf(m_toolkit.LoadIconResource(ui::TrayStateIcon(icon.state)));
}

// Screen coordinates, the kind TrackPopupMenu takes for its position.
ui::Point Win32Window::GetCursorPos()
{
    POINT p{};
    ::GetCursorPos(&p);
    return {p.x, p.y};
}

// Needed before a tray menu is shown: if its window is not in the foreground, the menu does not
// close when the user clicks elsewhere.
void Win32Window::SetForegroundWindow() { ::SetForegroundWindow(m_hwnd); }

// Builds the menu anew for each call and blocks until it closes. The result is the chosen id, or 0
// for none, when flags contain TPM_RETURNCMD; without it the result tells success, and the choice
// arrives as WM_COMMAND.
unsigned Win32Window::TrackPopupMenu(const ui::PopupMenu& description, unsigned flags, ui::Point at)
{
    HMENU menu = ::CreatePopupMenu();
    for (const ui::MenuItem& item : description.Items()) {
        if (item.flags & MF_SEPARATOR)
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            ::AppendMenuW(menu, item.flags, item.id, Widen(item.text).c_str());
    }
    const BOOL command = ::TrackPopupMenu(menu, flags, at.x, at.y, 0, m_hwnd, nullptr);
    ::DestroyMenu(menu);
    return static_cast<unsigned>(command);
}

// The counterpart of SetForegroundWindow: posted after a tray menu, it forces a task switch to the
// window, so that the next menu does not vanish at once.
void Win32Window::PostNullMessage() { ::PostMessageW(m_hwnd, WM_NULL, 0, 0); }

std::unique_ptr<ui::PaintContext> Win32Window::BeginPaint() { return std::make_unique<Win32PaintContext>(m_hwnd); }

std::string Win32Window::GetItemText(int id)
{
    const HWND item = ::GetDlgItem(m_hwnd, id);
    const int length = ::GetWindowTextLengthW(item);
    // One place more than the length, for the terminator: "abc" has length 3, needs a buffer of 4,
    // and is cut back to 3 below.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = ::GetWindowTextW(item, text.data(), length + 1);
    // The reported length may exceed the real one, so the count actually copied decides. A missing
    // control or a failure copies 0 and gives an empty string.
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return Narrow(text);
}

void Win32Window::SetItemText(int id, const std::string& text) { ::SetDlgItemTextW(m_hwnd, id, Widen(text).c_str()); }

int Win32Window::GetCheck(int id) { return static_cast<int>(::IsDlgButtonChecked(m_hwnd, id)); }

void Win32Window::SetCheck(int id, int state) { ::CheckDlgButton(m_hwnd, id, static_cast<UINT>(state)); }

void Win32Window::EnableItem(int id, bool enable) { ::EnableWindow(::GetDlgItem(m_hwnd, id), enable ? TRUE : FALSE); }

void Win32Window::SetFocusItem(int id) { ::SetFocus(::GetDlgItem(m_hwnd, id)); }

// From 0 to -1 selects the whole text.
void Win32Window::SelectItemText(int id) { ::SendDlgItemMessageW(m_hwnd, id, EM_SETSEL, 0, -1); }

int Win32Window::RunModal(ui::Dialog& dialog) { return m_toolkit.DoModal(dialog, this); }

// Keyed by window handle, since that is what WM_CTLCOLORSTATIC brings. An id the dialog lacks is
// passed over silently, and binding the same control again replaces the earlier binding.
void Win32Window::AttachControl(int id, ui::Control& control)
{
    const HWND item = ::GetDlgItem(m_hwnd, id);
    if (item == nullptr)
        return;
    m_controls[item] = std::make_unique<Win32Control>(item, control);
}

INT_PTR CALLBACK DialogProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // Here lParam is the session given at the window's creation. It is stored before the
        // dialog is attached, because OnInitDialog's calls send messages that enter this procedure
        // again and must find it.
        auto* session = reinterpret_cast<ModalSession*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        session->window = std::make_unique<Win32Window>(hwnd, session->toolkit, session->dialog);
        session->dialog.Attach(*session->window);
        // True lets the dialog manager focus the default control. A dialog that has set the focus
        // itself must answer false, or its choice is overridden.
        const bool focusDefault = session->dialog.OnInitDialog();
        // The texts and the fonts are the dialog's now: a control that needs more room gets it.
        FitControlTexts(hwnd);
        return focusDefault ? TRUE : FALSE;
    }
    auto* session = reinterpret_cast<ModalSession*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    // Some messages, WM_SETFONT among them, come before WM_INITDIALOG, when there is no session
    // yet; others may come while the window object is still being made.
    if (session == nullptr || !session->window)
        return FALSE;
    bool handled = false;
    const INT_PTR result = session->window->HandleMessage(message, wParam, lParam, handled);
    // WM_NCDESTROY is the last message of a window; clearing the pointer after it is handled keeps
    // the procedure from using the session again.
    if (message == WM_NCDESTROY)
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    return handled ? result : FALSE;
}

}  // namespace shell_win32
