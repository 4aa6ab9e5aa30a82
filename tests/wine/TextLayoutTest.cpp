// Every text shows whole, in each of the program's languages, in the Windows program's
// real windows: the About window, the tray menu, the journal viewer, every page of the
// settings sheet with its buttons and list headings, and the mailbox dialog, made by the
// Win32 backend in this process (a control whose text is wider than its template gave it
// has grown within its window), and the texts the pages set once they show. What a
// control's text needs is its extent in the control's font (GetTextExtentPoint32) and
// the parts of the control beside it, against the control's rectangle. A watcher thread
// looks at each window while the UI thread runs it, then closes it. Needs a display
// (Wine's X11).
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MainDlg.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/TempDir.h"
#include "journal/LogviewDlg.h"
#include "settings/ConfigSheet.h"
#include "settings/MailboxDlg.h"
#include "shell/win32/ControlTexts.h"
#include "shell/win32/Text.h"
#include "shell/win32/Win32Toolkit.h"
#include "text/Texts.h"

namespace {

// The sheet's pages, by index.
const int kPages[] = {0, 1, 2, 3};
const int kWaitMs = 10000;

std::string Utf8(const std::wstring& text)
{
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), length, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::wstring WindowTextOf(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

// A window of this process with this class and, unless empty, this title; waits for it.
HWND WaitForOwnWindow(const wchar_t* className, const std::wstring& title, int ms)
{
    struct Search {
        const wchar_t* className;
        const std::wstring& title;
        HWND found = nullptr;
    };
    for (int waited = 0; waited <= ms; waited += 20) {
        Search search{className, title};
        ::EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(window, &pid);
                wchar_t found[64] = {};
                ::GetClassNameW(window, found, 64);
                if (pid != ::GetCurrentProcessId() || ::lstrcmpW(found, s->className) != 0 ||
                    (!s->title.empty() && WindowTextOf(window) != s->title))
                    return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr)
            return search.found;
        ::Sleep(20);
    }
    return nullptr;
}

// The controls of window whose text does not show whole, or that reach past its client
// area's right edge, one line each.
std::vector<std::string> Misfits(HWND window)
{
    std::vector<std::string> misfits;
    RECT client{};
    ::GetClientRect(window, &client);
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT at{};
        ::GetWindowRect(child, &at);
        ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&at), 2);
        const int needed = shell_win32::TextWidthNeeded(child);
        if (needed > at.right - at.left || at.right > client.right)
            misfits.push_back("'" + Utf8(WindowTextOf(child)) + "' needs " + std::to_string(needed) + " px, has " +
                              std::to_string(at.right - at.left) + " at " + std::to_string(at.left) + " of " +
                              std::to_string(client.right));
    }
    return misfits;
}

// The headings of window's lists that do not show whole in their columns: the text's
// extent in the heading's font beside the heading's margin on either side.
std::vector<std::string> HeadingMisfits(HWND window)
{
    std::vector<std::string> misfits;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[64] = {};
        ::GetClassNameW(child, className, 64);
        if (::lstrcmpW(className, WC_LISTVIEWW) != 0)
            continue;
        HWND header = ListView_GetHeader(child);
        const int margin = Header_GetBitmapMargin(header);
        HDC dc = ::GetDC(header);
        HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(header, WM_GETFONT, 0, 0)));
        for (int i = 0; i < Header_GetItemCount(header); ++i) {
            wchar_t text[128] = {};
            HDITEMW item{};
            item.mask = HDI_TEXT | HDI_WIDTH;
            item.pszText = text;
            item.cchTextMax = 127;
            ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, text, ::lstrlenW(text), &extent);
            if (extent.cx + 2 * margin > item.cxy)
                misfits.push_back("'" + Utf8(text) + "' needs " + std::to_string(extent.cx + 2 * margin) +
                                  " px, has " + std::to_string(item.cxy));
        }
        ::SelectObject(dc, previous);
        ::ReleaseDC(header, dc);
    }
    return misfits;
}

// Looks at the windows the UI thread shows, from a thread of its own. A watch that finds
// no window ends the UI thread's modal loop, so that the test reports it and goes on.
class Watcher {
public:
    explicit Watcher(std::function<bool()> watch)
        : m_ui(::GetCurrentThreadId()), m_thread([this, watch] {
              if (!watch()) {
                  m_failed = true;
                  ::PostThreadMessageW(m_ui, WM_QUIT, 0, 0);
              }
          })
    {
    }
    // Once the UI thread's loop is over.
    bool Join()
    {
        m_thread.join();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return !m_failed;
    }

private:
    DWORD m_ui;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// The UI thread has done what it was doing when the window appeared (its initialisation).
void Synchronise(HWND window) { ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, nullptr); }

struct MenuSeen {
    std::vector<std::string> texts;
    std::vector<std::string> misfits;
};

// The items of the open menu: each text's extent in the menu font beside the room for a
// check mark, against the item's rectangle.
MenuSeen ReadMenu(HWND menuWindow)
{
    MenuSeen seen;
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = ::CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = ::GetDC(menuWindow);
    HGDIOBJ previous = ::SelectObject(dc, font);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 255;
        ::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item);
        if (item.fType & MFT_SEPARATOR)
            continue;
        seen.texts.push_back(Utf8(text));
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, text, ::lstrlenW(text), &extent);
        RECT at{};
        ::GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &at);
        const int needed = extent.cx + ::GetSystemMetrics(SM_CXMENUCHECK);
        if (needed > at.right - at.left)
            seen.misfits.push_back("'" + Utf8(text) + "' needs " + std::to_string(needed) + " px, has " +
                                   std::to_string(at.right - at.left));
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(menuWindow, dc);
    ::DeleteObject(font);
    return seen;
}

class Win32TextLayout : public ::testing::TestWithParam<Language> {
protected:
    Win32TextLayout()
    {
        SetProgramLanguage(GetParam());
        profile.values[{"Setting", "writelog"}] = std::uint32_t{0};
        profile.values[{"Setting", "server"}] = std::string("pop.example.org");
        profile.values[{"Setting", "user"}] = std::string("ivan");
        profile.values[{"Setting", "pass"}] = std::string("secret");
        // STARTTLS: the warning of a password in plain text shows only once the user
        // chooses no encryption.
        profile.values[{"Setting", "securityPOP"}] = std::uint32_t{1};
        profile.values[{"Mailbox2", "name"}] = std::string("box");
        profile.values[{"Mailbox2", "server"}] = std::string("pop.example.net");
        profile.values[{"Mailbox2", "user"}] = std::string("ivan");
        profile.values[{"Mailbox2", "checked"}] = std::uint32_t{1};
    }
    ~Win32TextLayout() override { SetProgramLanguage(Language::Russian); }

    static std::string Utf8Text(TextId id) { return Utf8(shell_win32::Widen(Text(id))); }

    FakeClock clock;
    FakeDesktop desktop;
    FakeSockets sockets;
    FakeProfile profile;
    FakeSecretProtector secrets;
    shell_win32::Win32Toolkit toolkit{::GetModuleHandleW(nullptr), "quillbox"};
};

TEST_P(Win32TextLayout, TheAboutWindowAndTheTrayMenuShowEveryTextWhole)
{
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
    std::vector<std::string> aboutMisfits;
    std::string closeText;
    MenuSeen menu;
    Watcher watcher([&] {
        HWND main = WaitForOwnWindow(L"#32770", L"Quillbox 2.0", kWaitMs);
        if (main == nullptr)
            return false;
        Synchronise(main);
        aboutMisfits = Misfits(main);
        closeText = Utf8(WindowTextOf(::GetDlgItem(main, IDC_CLOSE)));
        // A right press on the tray icon opens the menu.
        ::PostMessageW(main, WM_TRAYNOTIFY, ID_TRAYICON, WM_RBUTTONDOWN);
        HWND menuWindow = WaitForOwnWindow(L"#32768", L"", kWaitMs);
        if (menuWindow == nullptr)
            return false;
        menu = ReadMenu(menuWindow);
        ::SendMessageTimeoutW(main, WM_CANCELMODE, 0, 0, SMTO_NORMAL, kWaitMs, nullptr);
        ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    toolkit.DoModal(dlg, nullptr);
    ASSERT_TRUE(watcher.Join()) << "the About window or its menu did not show";
    EXPECT_EQ(aboutMisfits, std::vector<std::string>{});
    EXPECT_EQ(closeText, Utf8Text(TXT_ABOUT_CLOSE));
    EXPECT_EQ(menu.misfits, std::vector<std::string>{});
    EXPECT_EQ(menu.texts, (std::vector<std::string>{Utf8Text(TXT_TRAY_SETTINGS), Utf8Text(TXT_TRAY_CHECK),
                                                     Utf8Text(TXT_TRAY_JOURNAL), Utf8Text(TXT_TRAY_ABOUT),
                                                     Utf8Text(TXT_TRAY_EXIT)}));
}

TEST_P(Win32TextLayout, TheJournalViewerShowsEveryTextWhole)
{
    TempDir dir;
    WriteFileBytes(dir.File("quillbox.log"), "01.02.2026 10:00:00 a line\r\n");
    profile.values[{"Setting", "log-file"}] = dir.File("quillbox.log");
    CLogviewDlg viewer(profile, platform::SystemFiles(), nullptr);
    std::vector<std::string> misfits;
    Watcher watcher([&] {
        HWND window = WaitForOwnWindow(L"#32770", shell_win32::Widen(Text(TXT_LOGVIEW_CAPTION)), kWaitMs);
        if (window == nullptr)
            return false;
        Synchronise(window);
        misfits = Misfits(window);
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    toolkit.DoModal(viewer, nullptr);
    ASSERT_TRUE(watcher.Join()) << "the journal viewer did not show";
    EXPECT_EQ(misfits, std::vector<std::string>{});
}

// The sheet's buttons that do not show their text whole, and their texts.
std::vector<std::string> ButtonMisfits(HWND sheet, std::vector<std::string>& texts)
{
    std::vector<std::string> misfits;
    for (const int id : {IDOK, IDCANCEL}) {
        HWND button = ::GetDlgItem(sheet, id);
        RECT at{};
        ::GetWindowRect(button, &at);
        const int needed = shell_win32::TextWidthNeeded(button);
        texts.push_back(Utf8(WindowTextOf(button)));
        if (needed > at.right - at.left)
            misfits.push_back("'" + texts.back() + "' needs " + std::to_string(needed) + " px, has " +
                              std::to_string(at.right - at.left));
    }
    return misfits;
}

TEST_P(Win32TextLayout, EveryPageOfTheSheetAndItsButtonsShowEveryTextWhole)
{
    CSettingsStore store(profile, secrets, platform::SystemFiles());
    CConfigSheet sheet(Text(TXT_SHEET_CAPTION), nullptr, 0, store);
    std::vector<std::vector<std::string>> misfits;
    std::vector<std::string> buttonTexts, buttonMisfits, headingMisfits, warningMisfits;
    std::string warningBefore, warningAfter;
    Watcher watcher([&] {
        HWND window = WaitForOwnWindow(L"#32770", shell_win32::Widen(Text(TXT_SHEET_CAPTION)), kWaitMs);
        if (window == nullptr)
            return false;
        Synchronise(window);
        buttonMisfits = ButtonMisfits(window, buttonTexts);
        const auto show = [&](int index) {
            ::SendMessageTimeoutW(window, PSM_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_NORMAL, kWaitMs, nullptr);
            DWORD_PTR page = 0;
            ::SendMessageTimeoutW(window, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_NORMAL, kWaitMs, &page);
            return reinterpret_cast<HWND>(page);
        };
        for (const int index : kPages) {
            HWND page = show(index);
            misfits.push_back(page != nullptr ? Misfits(page) : std::vector<std::string>{"no page"});
            if (page != nullptr)
                for (const std::string& misfit : HeadingMisfits(page))
                    headingMisfits.push_back(misfit);
        }
        // The warning beside the encryption choice, once the user chooses none.
        HWND page = show(0);
        if (page == nullptr)
            return false;
        warningBefore = Utf8(WindowTextOf(::GetDlgItem(page, IDC_POP_PLAIN_WARNING)));
        HWND choice = ::GetDlgItem(page, IDC_POP_SECURITY);
        ::SendMessageTimeoutW(choice, CB_SETCURSEL, 0, 0, SMTO_NORMAL, kWaitMs, nullptr);
        ::SendMessageTimeoutW(page, WM_COMMAND, MAKEWPARAM(IDC_POP_SECURITY, CBN_SELCHANGE),
                              reinterpret_cast<LPARAM>(choice), SMTO_NORMAL, kWaitMs, nullptr);
        warningAfter = Utf8(WindowTextOf(::GetDlgItem(page, IDC_POP_PLAIN_WARNING)));
        warningMisfits = Misfits(page);
        ::PostMessageW(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return true;
    });
    toolkit.DoModalSheet(sheet, nullptr);
    ASSERT_TRUE(watcher.Join()) << "the settings sheet did not show";
    EXPECT_EQ(buttonTexts, (std::vector<std::string>{Utf8Text(TXT_SHEET_SAVE), Utf8Text(TXT_SHEET_CANCEL)}));
    EXPECT_EQ(buttonMisfits, std::vector<std::string>{});
    ASSERT_EQ(misfits.size(), std::size(kPages));
    for (std::size_t i = 0; i < misfits.size(); ++i)
        EXPECT_EQ(misfits[i], std::vector<std::string>{}) << "page " << kPages[i];
    EXPECT_EQ(headingMisfits, std::vector<std::string>{});
    EXPECT_EQ(warningBefore, "");
    EXPECT_EQ(warningAfter, Utf8Text(TXT_CONNCFG_PLAIN_PASSWORD));
    EXPECT_EQ(warningMisfits, std::vector<std::string>{});
}

TEST_P(Win32TextLayout, TheMailboxDialogShowsEveryTextWhole)
{
    MailboxSettings box;
    box.m_strServer = "pop.example.net";  // no encryption: the warning shows
    box.m_nPortPOP = 110;
    box.m_nTimeout = 60000;
    CMailboxDlg dialog(box);
    std::vector<std::string> misfits;
    std::string warning;
    Watcher watcher([&] {
        HWND window = WaitForOwnWindow(L"#32770", shell_win32::Widen(Text(TXT_MAILBOX_CAPTION)), kWaitMs);
        if (window == nullptr)
            return false;
        Synchronise(window);
        misfits = Misfits(window);
        warning = Utf8(WindowTextOf(::GetDlgItem(window, IDC_POP_PLAIN_WARNING)));
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    toolkit.DoModal(dialog, nullptr);
    ASSERT_TRUE(watcher.Join()) << "the mailbox dialog did not show";
    EXPECT_EQ(misfits, std::vector<std::string>{});
    EXPECT_EQ(warning, Utf8Text(TXT_CONNCFG_PLAIN_PASSWORD));
}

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
            d.caption = "Narrow";
            d.cx = 200;
            d.cy = 80;
            d.style = ui::STYLE_POPUP | ui::STYLE_CAPTION | ui::DIALOG_SETFONT;
            d.fontFace = "MS Sans Serif";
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

// The template gives each control its place and width; a text wider than that widens its
// control to the right, as far as its text needs, but never into the control beside it
// or past the window's margin. Nothing moves, and what fits keeps its size.
TEST(Win32TextFit, ATextWiderThanItsControlWidensItWithinTheWindow)
{
    shell_win32::Win32Toolkit toolkit{::GetModuleHandleW(nullptr), "quillbox"};
    NarrowDialog narrow;
    struct Seen {
        RECT rect;
        int needed;
    };
    std::vector<Seen> seen;
    RECT du{0, 0, 4, 8};
    Watcher watcher([&] {
        HWND window = WaitForOwnWindow(L"#32770", L"Narrow", kWaitMs);
        if (window == nullptr)
            return false;
        Synchronise(window);
        for (int id = NarrowDialog::kLabel; id <= NarrowDialog::kWide; ++id) {
            HWND control = ::GetDlgItem(window, id);
            RECT r{};
            ::GetWindowRect(control, &r);
            ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
            seen.push_back({r, shell_win32::TextWidthNeeded(control)});
        }
        ::MapDialogRect(window, &du);
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    toolkit.DoModal(narrow, nullptr);
    ASSERT_TRUE(watcher.Join()) << "the dialog did not show";
    ASSERT_EQ(seen.size(), 6u);
    const auto px = [&](int units) { return ::MulDiv(units, du.right, 4); };
    const auto width = [&](int id) { return seen[id - NarrowDialog::kLabel].rect.right - seen[id - NarrowDialog::kLabel].rect.left; };
    const auto needs = [&](int id) { return seen[id - NarrowDialog::kLabel].needed; };
    const auto left = [&](int id) { return seen[id - NarrowDialog::kLabel].rect.left; };

    ASSERT_GT(needs(NarrowDialog::kLabel), px(20));
    EXPECT_EQ(left(NarrowDialog::kLabel), px(7));
    EXPECT_EQ(width(NarrowDialog::kLabel), needs(NarrowDialog::kLabel)) << "room up to the edit";
    EXPECT_EQ(width(NarrowDialog::kEdit), px(60));
    EXPECT_EQ(width(NarrowDialog::kCheck), needs(NarrowDialog::kCheck)) << "nothing on its right";
    // The cramped label stops short of the button beside it, which keeps its place.
    EXPECT_EQ(seen[NarrowDialog::kCramped - NarrowDialog::kLabel].rect.right, px(40) - px(3));
    EXPECT_LT(width(NarrowDialog::kCramped), needs(NarrowDialog::kCramped));
    EXPECT_EQ(left(NarrowDialog::kButton), px(40));
    EXPECT_EQ(width(NarrowDialog::kWide), px(90)) << "a text that fits keeps its control";
}

INSTANTIATE_TEST_SUITE_P(Languages, Win32TextLayout, ::testing::Values(Language::Russian, Language::English),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return info.param == Language::Russian ? std::string("Russian") : std::string("English");
                         });

}  // namespace

int main(int argc, char* argv[])
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
