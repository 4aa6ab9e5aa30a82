// The driver's steps for the tray icon, its menu and the About window of a running
// quillbox.exe, seen from outside as a user sees them:
//
//   wait-hidden MS        the main window exists and hides itself
//   wait-visible MS       the About window shows
//   wait-tip PREFIX MS    a tray tooltip begins with PREFIX
//   post-right-click      the tray icon's callback: right button down
//   menu MS PATTERN       the popup menu is open and its rows read PATTERN: one letter per
//                         row, N enabled, G grayed, S separator
//   menu-reads TEXT|...   the texts of the open menu's rows of text, "|" between them, each
//                         as TEXT when the row shows it (its pixels are those of TEXT drawn
//                         in the menu's font and colours), else what it shows instead
//   choose-from-bottom N  picks the Nth enabled item from the bottom (1 = last)
//   rect ID               the screen rectangle of control ID: "x y width height"
//   main-text ID          the text of control ID of the main window
//   pixel ID DX DY        the colour "r g b" on screen at DX, DY from the centre of control
//                         ID's client area
//   gradient              the About window's right-hand column, where no control sits,
//                         holds the gradient's row colours
//   tray-forget           the tray forgets the icon, as a restarted shell does
//   announce-taskbar      broadcasts "TaskbarCreated"
//   tray-shows-new-mail [no] [MS]  the new-mail icon is (not) in the tray
//   wait-gone MS          the main window has been destroyed
//   program-path          the path of the program that owns the main window
//   dpi-awareness         the main window's DPI awareness: "per monitor", "system" or
//                         "unaware" (what the program's manifest declares)
//   wait-balloon MS       a notification balloon of the tray shows: "ICON|TITLE|TEXT",
//                         ICON the title's icon (1 information, 3 error)
//   click-balloon         the tray's callback for a click on the balloon
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "DriverSteps.h"

namespace {

const wchar_t kMainTitle[] = L"Quillbox 2.0";
const UINT kTrayNotify = 1067;
const UINT kTrayIconId = 123;

HWND MainWindow() { return FindWindowW(L"#32770", kMainTitle); }

// A tooltip window of the tray, which lives in another process (explorer): its tools'
// texts and its title are read through memory allocated there.
struct TrayTooltip {
    bool balloon = false;  // a notification's balloon (TTS_BALLOON), shown
    std::vector<std::wstring> texts;
    std::wstring title;
    int titleIcon = 0;
};

std::vector<TrayTooltip> TrayTooltips()
{
    struct Search {
        std::vector<TrayTooltip> found;
    } search;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (lstrcmpiW(className, TOOLTIPS_CLASSW) != 0)
                return TRUE;
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == GetCurrentProcessId())
                return TRUE;
            HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
            if (process == nullptr)
                return TRUE;
            TrayTooltip tooltip;
            tooltip.balloon = (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0 && IsWindowVisible(window);
            auto* remote = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
            const int count = static_cast<int>(SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0));
            for (int i = 0; remote != nullptr && i < count; ++i) {
                TTTOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
                if (!SendMessageW(window, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote)))
                    continue;
                ReadProcessMemory(process, remote, &tool, sizeof tool, nullptr);
                tool.lpszText = reinterpret_cast<LPWSTR>(remote + 1024);
                WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr);
                SendMessageW(window, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(remote));
                wchar_t text[257] = {};
                ReadProcessMemory(process, remote + 1024, text, 256 * sizeof(wchar_t), nullptr);
                tooltip.texts.push_back(text);
            }
            if (remote != nullptr && tooltip.balloon) {
                TTGETTITLE title{};
                title.dwSize = sizeof title;
                title.cch = 100;
                title.pszTitle = reinterpret_cast<WCHAR*>(remote + 2048);
                WriteProcessMemory(process, remote, &title, sizeof title, nullptr);
                SendMessageW(window, TTM_GETTITLE, 0, reinterpret_cast<LPARAM>(remote));
                ReadProcessMemory(process, remote, &title, sizeof title, nullptr);
                wchar_t text[101] = {};
                ReadProcessMemory(process, remote + 2048, text, 100 * sizeof(wchar_t), nullptr);
                tooltip.title = text;
                tooltip.titleIcon = static_cast<int>(title.uTitleBitmap);
            }
            if (remote != nullptr)
                VirtualFreeEx(process, remote, 0, MEM_RELEASE);
            CloseHandle(process);
            reinterpret_cast<Search*>(param)->found.push_back(tooltip);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The texts of every tray tooltip.
std::vector<std::wstring> TrayTips()
{
    std::vector<std::wstring> tips;
    for (const TrayTooltip& tooltip : TrayTooltips())
        tips.insert(tips.end(), tooltip.texts.begin(), tooltip.texts.end());
    return tips;
}

HWND OpenMenu()
{
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// An open menu as it shows on the screen, copied into a memory DC.
class MenuPixels {
public:
    explicit MenuPixels(HWND menu)
    {
        RECT r{};
        GetWindowRect(menu, &r);
        width = r.right - r.left;
        height = r.bottom - r.top;
        m_screen = GetDC(nullptr);
        dc = CreateCompatibleDC(m_screen);
        m_bitmap = CreateCompatibleBitmap(m_screen, width, height);
        m_previous = SelectObject(dc, m_bitmap);
        BitBlt(dc, 0, 0, width, height, m_screen, r.left, r.top, SRCCOPY);
    }
    ~MenuPixels()
    {
        SelectObject(dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, m_screen);
    }
    MenuPixels(const MenuPixels&) = delete;
    MenuPixels& operator=(const MenuPixels&) = delete;

    static constexpr int kBorder = 4;  // the menu's frame
    int width = 0;
    int height = 0;
    HDC dc = nullptr;

private:
    HDC m_screen = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// A band of rows of a menu that differ from its background: an item, or a separator when
// it is one or two pixels high across most of the width.
struct MenuBand {
    int first = 0;  // its rows: first to last + 1
    int last = 0;
    bool separator = false;
    bool hasText = false;  // some pixel of it in the menu's text colour
};

std::vector<MenuBand> ReadMenuBands(const MenuPixels& menu)
{
    const COLORREF background = GetSysColor(COLOR_MENU);
    const COLORREF text = GetSysColor(COLOR_MENUTEXT);
    const int border = MenuPixels::kBorder;
    std::vector<MenuBand> bands;
    MenuBand band;
    int bandStart = -1, widest = 0;
    for (int y = border; y <= menu.height - border; ++y) {
        int changed = 0;
        bool hasText = false;
        for (int x = border; y < menu.height - border && x < menu.width - border; ++x) {
            const COLORREF pixel = GetPixel(menu.dc, x, y);
            changed += pixel != background;
            hasText = hasText || pixel == text;
        }
        if (changed > 0) {
            if (bandStart < 0)
                bandStart = y, widest = 0, band.hasText = false;
            band.hasText = band.hasText || hasText;
            widest = std::max(widest, changed);
        } else if (bandStart >= 0) {
            band.first = bandStart;
            band.last = y;
            band.separator = y - bandStart <= 2 && widest > (menu.width - 2 * border) * 6 / 10;
            bands.push_back(band);
            bandStart = -1;
        }
    }
    return bands;
}

// The rows of an open menu, read from the screen: each band of rows that differs from the
// menu's background is an item: S a separator, N an enabled item (it has pixels of the
// menu's text colour), G a grayed one (drawn only in lighter greys).
std::string ReadMenuRows(HWND menu)
{
    const MenuPixels pixels(menu);
    std::string rows;
    for (const MenuBand& band : ReadMenuBands(pixels))
        rows += band.separator ? 'S' : band.hasText ? 'N' : 'G';
    return rows;
}

// The pixels of area in dc that differ from background, cut to the box that holds them.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<bool> on;
    bool operator==(const Ink& other) const
    {
        return width == other.width && height == other.height && on == other.on;
    }
};

Ink InkOf(HDC dc, RECT area, COLORREF background)
{
    int left = area.right, top = area.bottom, right = area.left, bottom = area.top;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (GetPixel(dc, x, y) != background) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    Ink ink;
    if (right <= left)
        return ink;
    ink.width = right - left;
    ink.height = bottom - top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ink.on.push_back(GetPixel(dc, x, y) != background);
    return ink;
}

// text as the menu draws an enabled item: in the menu's font and text colour on its face.
Ink InkOfMenuText(const std::wstring& text)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    const RECT area{0, 0, 600, 60};
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    HGDIOBJ previousFont = SelectObject(memory, font);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(memory, &area, face);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, GetSysColor(COLOR_MENUTEXT));
    TextOutW(memory, 10, 10, text.c_str(), static_cast<int>(text.size()));
    const Ink ink = InkOf(memory, area, GetPixel(memory, 0, 0));
    SelectObject(memory, previousFont);
    SelectObject(memory, previousBitmap);
    DeleteObject(face);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DeleteObject(font);
    return ink;
}

// What the rows of an open menu that hold text show, against the texts expected of them
// in order: each the text when it is that text's ink, else what it is.
std::string ReadMenuTexts(HWND menu, const std::vector<std::wstring>& expected)
{
    const MenuPixels pixels(menu);
    const COLORREF background = GetSysColor(COLOR_MENU);
    const int border = MenuPixels::kBorder;
    std::vector<MenuBand> bands;
    for (const MenuBand& band : ReadMenuBands(pixels))
        if (!band.separator)
            bands.push_back(band);
    std::string read;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Ink seen = InkOf(pixels.dc, RECT{border, bands[i].first, pixels.width - border, bands[i].last}, background);
        const std::wstring text = i < expected.size() ? expected[i] : std::wstring();
        const Ink wanted = InkOfMenuText(text);
        read += (i > 0 ? "|" : "") + (seen == wanted && !text.empty()
                                          ? Utf8(text)
                                          : "not " + Utf8(text) + " (" + std::to_string(seen.width) + "x" +
                                                std::to_string(seen.height) + " of ink, not " +
                                                std::to_string(wanted.width) + "x" + std::to_string(wanted.height) + ")");
    }
    return read;
}

// The colour on screen at a point of the screen.
COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// Row y of h: blue 255 - MulDiv(y, 255, h), nothing else.
bool GradientMatches(HWND main, std::string& detail)
{
    RECT client{};
    GetClientRect(main, &client);
    const int w = client.right;
    const int h = client.bottom;
    if (w < 4 || h < 2) {
        detail = "no client area";
        return false;
    }
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        POINT p{w - 3, y};
        ClientToScreen(main, &p);
        const COLORREF seen = ScreenPixel(p.x, p.y);
        const COLORREF expected = RGB(0, 0, 255 - MulDiv(y, 255, h));
        if (seen != expected && wrong++ == 0)
            detail = "row " + std::to_string(y) + " is " + std::to_string(GetRValue(seen)) + " " +
                     std::to_string(GetGValue(seen)) + " " + std::to_string(GetBValue(seen)) + "; ";
    }
    detail += std::to_string(h) + " rows, " + std::to_string(wrong) + " differ";
    return wrong == 0;
}

void PressKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    Sleep(100);
}

}  // namespace

bool TrayStep(const Step& step, Answer& answer)
{
    const std::wstring& name = step.Name();
    if (name == L"wait-hidden") {
        const bool ok = WaitFor(step.Number(1, 10000), [] {
            HWND main = MainWindow();
            return main != nullptr && !IsWindowVisible(main);
        });
        answer = Report(ok, "the main window exists and is hidden");
    } else if (name == L"wait-visible") {
        const bool ok = WaitFor(step.Number(1, 5000), [] {
            HWND main = MainWindow();
            return main != nullptr && IsWindowVisible(main);
        });
        answer = Report(ok, "the About window is visible");
    } else if (name == L"wait-tip") {
        const std::wstring prefix = step.Text(1);
        std::wstring last;
        const bool ok = WaitFor(step.Number(2, 10000), [&] {
            for (const std::wstring& tip : TrayTips()) {
                last = tip;
                if (tip.compare(0, prefix.size(), prefix) == 0)
                    return true;
            }
            return false;
        });
        answer = Report(ok, "tray tooltip [" + Utf8(last) + "]");
    } else if (name == L"wait-balloon") {
        std::string seen;
        const bool ok = WaitFor(step.Number(1, 10000), [&] {
            for (const TrayTooltip& tooltip : TrayTooltips())
                if (tooltip.balloon && !tooltip.texts.empty()) {
                    seen = std::to_string(tooltip.titleIcon) + "|" + Utf8(tooltip.title) + "|" + Utf8(tooltip.texts[0]);
                    return true;
                }
            return false;
        });
        answer = ok ? Value(seen) : Report(false, "no balloon shows");
    } else if (name == L"click-balloon") {
        HWND main = MainWindow();
        const bool ok = main != nullptr && PostMessageW(main, kTrayNotify, kTrayIconId, NIN_BALLOONUSERCLICK);
        answer = Report(ok, "posted the tray's balloon click");
    } else if (name == L"post-right-click") {
        HWND main = MainWindow();
        const bool ok = main != nullptr && PostMessageW(main, kTrayNotify, kTrayIconId, WM_RBUTTONDOWN);
        answer = Report(ok, "posted the tray icon's right button");
    } else if (name == L"menu") {
        HWND menu = nullptr;
        if (!WaitFor(step.Number(1, 5000), [&] { return (menu = OpenMenu()) != nullptr; })) {
            answer = Report(false, "no popup menu opened");
        } else {
            Sleep(300);  // let it finish drawing
            const std::string rows = ReadMenuRows(menu);
            const std::string expected = Utf8(step.Text(2));
            answer = Report(rows == expected, "menu rows " + rows + ", expected " + expected);
        }
    } else if (name == L"menu-reads") {
        HWND menu = OpenMenu();
        std::vector<std::wstring> expected;
        const std::wstring texts = step.Text(1);
        for (std::size_t begin = 0; begin <= texts.size();) {
            const std::size_t end = std::min(texts.find(L'|', begin), texts.size());
            expected.push_back(texts.substr(begin, end - begin));
            begin = end + 1;
        }
        answer = menu != nullptr ? Value(ReadMenuTexts(menu, expected)) : Report(false, "no popup menu is open");
    } else if (name == L"choose-from-bottom") {
        if (OpenMenu() == nullptr) {
            answer = Report(false, "no popup menu is open");
        } else {
            for (int i = 0; i < step.Number(1, 1); ++i)
                PressKey(VK_UP);
            PressKey(VK_RETURN);
            const bool closed = WaitFor(3000, [] { return OpenMenu() == nullptr; });
            answer = Report(closed, "chose an item and the menu closed");
        }
    } else if (name == L"rect" || name == L"pixel") {
        HWND main = MainWindow();
        HWND control = main != nullptr ? GetDlgItem(main, step.Number(1, 0)) : nullptr;
        RECT r{};
        if (control == nullptr || !(name == L"rect" ? GetWindowRect(control, &r) : GetClientRect(control, &r))) {
            answer = Report(false, "no such control");
        } else if (name == L"rect") {
            answer = Value(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                           " " + std::to_string(r.bottom - r.top));
        } else {
            POINT p{r.right / 2 + step.Number(2, 0), r.bottom / 2 + step.Number(3, 0)};
            ClientToScreen(control, &p);
            const COLORREF colour = ScreenPixel(p.x, p.y);
            answer = Value(std::to_string(GetRValue(colour)) + " " + std::to_string(GetGValue(colour)) + " " +
                           std::to_string(GetBValue(colour)));
        }
    } else if (name == L"main-text") {
        HWND main = MainWindow();
        HWND control = main != nullptr ? GetDlgItem(main, step.Number(1, 0)) : nullptr;
        wchar_t text[512] = {};
        if (control != nullptr)
            SendMessageW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
        answer = control != nullptr ? Value(Utf8(text)) : Report(false, "no such control");
    } else if (name == L"gradient") {
        HWND main = MainWindow();
        std::string detail;
        const bool ok = main != nullptr ? GradientMatches(main, detail) : (detail = "no main window", false);
        answer = Report(ok, "gradient: " + detail);
    } else if (name == L"tray-forget") {
        HWND main = MainWindow();
        // The shell knows an icon by its window and id, whoever asks.
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof icon;
        icon.hWnd = main;
        icon.uID = kTrayIconId;
        const bool removed = main != nullptr && Shell_NotifyIconW(NIM_DELETE, &icon) != FALSE;
        answer = Report(removed, "the tray forgot the icon, as a restarted shell does");
    } else if (name == L"announce-taskbar") {
        const UINT created = RegisterWindowMessageW(L"TaskbarCreated");
        const bool posted = PostMessageW(HWND_BROADCAST, created, 0, 0) != FALSE;
        answer = Report(posted, "broadcast TaskbarCreated");
    } else if (name == L"tray-shows-new-mail") {
        // The yellow of the new-mail envelope in the tray's corner of the screen.
        const bool expected = step.Text(1) != L"no";
        int yellow = 0;
        const bool ok = WaitFor(step.Number(2, 3000), [&] {
            yellow = 0;
            const int right = GetSystemMetrics(SM_CXSCREEN), bottom = GetSystemMetrics(SM_CYSCREEN);
            for (int y = bottom - 24; y < bottom; ++y)
                for (int x = right - 32; x < right; ++x) {
                    const COLORREF c = ScreenPixel(x, y);
                    yellow += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 80;
                }
            return (yellow > 0) == expected;
        });
        answer = Report(ok, std::to_string(yellow) + " yellow pixels in the tray's corner");
    } else if (name == L"program-path") {
        DWORD pid = 0;
        HWND main = MainWindow();
        HANDLE process = main != nullptr && GetWindowThreadProcessId(main, &pid) != 0
                             ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)
                             : nullptr;
        wchar_t path[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        const bool ok = process != nullptr && QueryFullProcessImageNameW(process, 0, path, &length);
        if (process != nullptr)
            CloseHandle(process);
        answer = ok ? Value(Utf8(path)) : Report(false, "no main window, or its program's path unread");
    } else if (name == L"dpi-awareness") {
        // Asked by name: older headers do not declare these.
        HMODULE user = GetModuleHandleW(L"user32.dll");
        using WindowContext = HANDLE(WINAPI*)(HWND);
        using Awareness = int(WINAPI*)(HANDLE);
        const auto context = reinterpret_cast<WindowContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetWindowDpiAwarenessContext")));
        const auto awareness = reinterpret_cast<Awareness>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetAwarenessFromDpiAwarenessContext")));
        HWND main = MainWindow();
        if (main == nullptr || context == nullptr || awareness == nullptr) {
            answer = Report(false, "no main window, or no DPI awareness to ask");
        } else {
            const int level = awareness(context(main));
            const char* const names[] = {"unaware", "system", "per monitor"};
            answer = Value(level >= 0 && level <= 2 ? names[level] : "unknown " + std::to_string(level));
        }
    } else if (name == L"wait-gone") {
        const bool ok = WaitFor(step.Number(1, 10000), [] { return MainWindow() == nullptr; });
        answer = Report(ok, "the main window is gone");
    } else {
        return false;
    }
    return true;
}
