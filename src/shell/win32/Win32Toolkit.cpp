#include "shell/win32/Win32Toolkit.h"

#include <cstring>
#include <cwchar>
#include <memory>

#include "shell/win32/DialogTemplateBuilder.h"
#include "base/Utf8.h"
#include "shell/win32/Placement.h"
#include "shell/win32/Text.h"
#include "shell/win32/Win32Window.h"
#include "ui/Dialog.h"

namespace shell_win32 {

namespace {

const wchar_t* const kPostedCallsClass = L"QuillboxPostedCalls";
const UINT kRunPostedCalls = WM_APP + 1;

template <typename Handle>
std::uintptr_t ToHandle(Handle handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

template <typename Handle>
Handle FromHandle(std::uintptr_t handle)
{
    return reinterpret_cast<Handle>(handle);
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance, std::string applicationName)
    : m_instance(instance), m_applicationName(std::move(applicationName))
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PostedCallsProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kPostedCallsClass;
    ::RegisterClassW(&windowClass);
    m_postedCalls =
        ::CreateWindowExW(0, kPostedCallsClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    ::SetWindowLongPtrW(m_postedCalls, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Toolkit::~Win32Toolkit()
{
    {
        const std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.clear();
    }
    ::DestroyWindow(m_postedCalls);
}

void Win32Toolkit::PostToUiThread(std::function<void()> call)
{
    bool first;
    {
        const std::lock_guard<std::mutex> lock(m_postedMutex);
        first = m_posted.empty();
        m_posted.push_back(std::move(call));
    }
    // One wake-up for the calls that queue up before it is handled.
    if (first)
        ::PostMessageW(m_postedCalls, kRunPostedCalls, 0, 0);
}

void Win32Toolkit::RunPostedCalls()
{
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard<std::mutex> lock(m_postedMutex);
            if (m_posted.empty())
                return;
            call = std::move(m_posted.front());
            m_posted.pop_front();
        }
        call();
    }
}

LRESULT CALLBACK Win32Toolkit::PostedCallsProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunPostedCalls) {
        if (auto* toolkit = reinterpret_cast<Win32Toolkit*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            toolkit->RunPostedCalls();
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

ui::BrushHandle Win32Toolkit::CreateSolidBrush(ui::Color color) { return ToHandle(::CreateSolidBrush(color)); }

ui::BrushHandle Win32Toolkit::CreateNullBrush()
{
    LOGBRUSH description{};
    description.lbStyle = BS_NULL;
    return ToHandle(::CreateBrushIndirect(&description));
}

void Win32Toolkit::DeleteBrush(ui::BrushHandle brush) { ::DeleteObject(FromHandle<HBRUSH>(brush)); }

ui::LogFont Win32Toolkit::DefaultGuiFont()
{
    LOGFONTW native{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof native, &native);
    ui::LogFont font;
    font.lfHeight = native.lfHeight;
    font.lfWidth = native.lfWidth;
    font.lfEscapement = native.lfEscapement;
    font.lfOrientation = native.lfOrientation;
    font.lfWeight = native.lfWeight;
    font.lfItalic = native.lfItalic;
    font.lfUnderline = native.lfUnderline;
    font.lfStrikeOut = native.lfStrikeOut;
    font.lfCharSet = native.lfCharSet;
    font.lfOutPrecision = native.lfOutPrecision;
    font.lfClipPrecision = native.lfClipPrecision;
    font.lfQuality = native.lfQuality;
    font.lfPitchAndFamily = native.lfPitchAndFamily;
    const std::string face = Narrow(std::wstring(native.lfFaceName, wcsnlen(native.lfFaceName, LF_FACESIZE)));
    CutToBytes(face, sizeof font.lfFaceName - 1).copy(font.lfFaceName, sizeof font.lfFaceName - 1);
    return font;
}

ui::FontHandle Win32Toolkit::CreateFont(const ui::LogFont& font)
{
    LOGFONTW native{};
    native.lfHeight = font.lfHeight;
    native.lfWidth = font.lfWidth;
    native.lfEscapement = font.lfEscapement;
    native.lfOrientation = font.lfOrientation;
    native.lfWeight = font.lfWeight;
    native.lfItalic = font.lfItalic;
    native.lfUnderline = font.lfUnderline;
    native.lfStrikeOut = font.lfStrikeOut;
    native.lfCharSet = font.lfCharSet;
    native.lfOutPrecision = font.lfOutPrecision;
    native.lfClipPrecision = font.lfClipPrecision;
    native.lfQuality = font.lfQuality;
    native.lfPitchAndFamily = font.lfPitchAndFamily;
    const std::wstring face = Widen(std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)));
    face.copy(native.lfFaceName, LF_FACESIZE - 1);
    return ToHandle(::CreateFontIndirectW(&native));
}

void Win32Toolkit::DeleteFont(ui::FontHandle font) { ::DeleteObject(FromHandle<HFONT>(font)); }

ui::IconHandle Win32Toolkit::LoadIconResource(int resourceId)
{
    const ui::IconHandle icon = ToHandle(::LoadIconW(m_instance, MAKEINTRESOURCEW(resourceId)));
    if (icon != 0)
        m_iconResources[icon] = resourceId;
    return icon;
}

HICON Win32Toolkit::SmallIconOf(ui::IconHandle icon)
{
    const auto found = m_iconResources.find(icon);
    HANDLE small = nullptr;
    if (found != m_iconResources.end())
        small = ::LoadImageW(m_instance, MAKEINTRESOURCEW(found->second), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                             ::GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    return small != nullptr ? static_cast<HICON>(small) : FromHandle<HICON>(icon);
}

ui::CursorHandle Win32Toolkit::LoadCursorResource(int resourceId)
{
    return ToHandle(::LoadCursorW(m_instance, MAKEINTRESOURCEW(resourceId)));
}

void Win32Toolkit::SetCursor(ui::CursorHandle cursor) { ::SetCursor(FromHandle<HCURSOR>(cursor)); }

ui::BitmapHandle Win32Toolkit::LoadBitmapResource(int resourceId)
{
    return ToHandle(::LoadBitmapW(m_instance, MAKEINTRESOURCEW(resourceId)));
}

void Win32Toolkit::DeleteBitmap(ui::BitmapHandle bitmap) { ::DeleteObject(FromHandle<HBITMAP>(bitmap)); }

bool Win32Toolkit::HasActiveWindow() { return ::GetActiveWindow() != nullptr; }

// Like the framework's own modal dialogs: the window is made as a modeless dialog, so a
// template with WS_VISIBLE shows it at once (and a dialog may hide itself right away
// without the dialog manager showing it again at the first idle moment), one without it
// is shown before the first message, and this loop
// runs until EndDialog; then the window is destroyed and OnDestroy runs.
int Win32Toolkit::DoModal(ui::Dialog& dialog, ui::WindowHost* owner)
{
    const std::vector<DWORD> bytes = BuildDialogTemplate(dialog.Template());
    ModalSession session{*this, dialog, nullptr};
    // A page's dialog is its sheet's: the sheet is what takes no input meanwhile.
    const HWND ownerWindow = owner != nullptr ? ::GetAncestor(FromHandle<HWND>(owner->Handle()), GA_ROOT) : nullptr;
    const HWND hwnd = ::CreateDialogIndirectParamW(m_instance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                   ownerWindow, &DialogProcedure, reinterpret_cast<LPARAM>(&session));
    if (hwnd == nullptr || !session.window) {
        dialog.Detach();
        return -1;
    }
    // A dialog that neither centres nor shows itself opens in the middle of the work
    // area, as the framework centres such dialogs once they are initialised.
    const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    if (!session.window->Ended() && (style & WS_VISIBLE) == 0 && (dialog.Template().style & DS_CENTER) == 0)
        CentreOnWorkArea(hwnd);
    const bool ownerWasEnabled = ownerWindow != nullptr && !::EnableWindow(ownerWindow, FALSE);
    // A template without WS_VISIBLE is shown as the loop starts, as the framework's modal
    // dialogs are, unless OnInitDialog has already ended the dialog.
    if (!session.window->Ended() && (style & WS_VISIBLE) == 0)
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
    MSG msg;
    while (!session.window->Ended()) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {  // WM_QUIT: pass it on to the loop outside
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (got == -1)
            break;
        if (!::IsDialogMessageW(hwnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (ownerWasEnabled)
        ::EnableWindow(ownerWindow, TRUE);
    const int result = session.window->Result();
    ::DestroyWindow(hwnd);
    dialog.Detach();
    return result;
}

}  // namespace shell_win32
