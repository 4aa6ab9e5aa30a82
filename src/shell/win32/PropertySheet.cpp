// Property sheets (PropertySheet) of our pages: each page from its template description,
// its tab showing the template's caption, its window routed like any of our dialogs, and
// the sheet's notifications turned into the page and sheet calls of ui/PropertySheet.h.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <vector>

#include "shell/win32/ControlTexts.h"
#include "shell/win32/DialogTemplateBuilder.h"
#include "shell/win32/Placement.h"
#include "shell/win32/Text.h"
#include "shell/win32/Win32Toolkit.h"
#include "shell/win32/Win32Window.h"
#include "ui/PropertySheet.h"

namespace shell_win32 {

namespace {

// Posted by the sheet's start-up callback, so that the sheet's own start runs once its
// first page exists and before the sheet is first painted.
constexpr UINT kSheetInitialized = WM_APP + 0x51;
const wchar_t kSheetProperty[] = L"Quillbox.Sheet";
const char kSheetFont[] = "MS Shell Dlg";  // the font of the sheet's own template

// The sheet's window as ui/ sees it.
class SheetWindow final : public ui::SheetHost {
public:
    HWND hwnd = nullptr;

    ui::WindowHandle Handle() const override { return reinterpret_cast<ui::WindowHandle>(hwnd); }
    void SetButtonText(int id, const std::string& text) override
    {
        ::SetDlgItemTextW(hwnd, id, Widen(text).c_str());
    }
    bool SetActivePage(int index) override
    {
        if (index == GetActiveIndex())
            return true;
        return PropSheet_SetCurSel(hwnd, nullptr, index) != FALSE;  // the page left may refuse
    }
    int GetActiveIndex() const override
    {
        const HWND page = PropSheet_GetCurrentPageHwnd(hwnd);
        return page != nullptr ? static_cast<int>(PropSheet_HwndToIndex(hwnd, page)) : -1;
    }
};

struct SheetSession;

struct PageSession {
    SheetSession& sheet;
    ui::CPropertyPage& page;
    std::vector<DWORD> bytes;  // the page's template, alive as long as the sheet
    std::unique_ptr<Win32Window> window;
};

struct SheetSession {
    Win32Toolkit& toolkit;
    ui::CPropertySheet& sheet;
    std::vector<std::unique_ptr<PageSession>> pages;
    SheetWindow host;
    WNDPROC original = nullptr;
    bool confirmed = false;  // OK went through: every page made took PSN_APPLY
};

SheetSession* g_startingSheet = nullptr;  // the sheet PropertySheetW is making (one GUI thread)

INT_PTR CALLBACK PageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* session = reinterpret_cast<PageSession*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
        session->window = std::make_unique<Win32Window>(hwnd, session->sheet.toolkit, session->page);
        session->page.Attach(*session->window);
        const bool focusDefault = session->page.OnInitDialog();
        FitControlTexts(hwnd);  // as a dialog's
        return focusDefault ? TRUE : FALSE;
    }
    auto* session = reinterpret_cast<PageSession*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (session == nullptr || !session->window)
        return FALSE;
    // The sheet's notifications; the controls' go to the page like any dialog's.
    const UINT code = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
    if (message == WM_NOTIFY && (code == PSN_SETACTIVE || code == PSN_KILLACTIVE || code == PSN_APPLY || code == PSN_RESET)) {
        LONG_PTR answer = 0;
        switch (code) {
        case PSN_SETACTIVE:
            answer = session->page.OnSetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            answer = session->page.OnKillActive() ? FALSE : TRUE;  // TRUE keeps the page showing
            break;
        case PSN_APPLY:
            session->page.OnOK();
            session->sheet.confirmed = true;
            answer = PSNRET_NOERROR;
            break;
        default:  // PSN_RESET
            session->page.OnCancel();
            break;
        }
        ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    bool handled = false;
    const INT_PTR result = session->window->HandleMessage(message, wParam, lParam, handled);
    if (message == WM_NCDESTROY)
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    return handled ? result : FALSE;
}

LRESULT CALLBACK SheetProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* session = static_cast<SheetSession*>(::GetPropW(hwnd, kSheetProperty));
    if (session == nullptr)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == kSheetInitialized) {
        // The sheet has its final size now: in the middle of the work area.
        CentreOnWorkArea(hwnd);
        session->sheet.Attach(session->host);
        session->sheet.OnInitDialog();
        return 0;
    }
    const WNDPROC original = session->original;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        ::RemovePropW(hwnd, kSheetProperty);
    }
    return ::CallWindowProcW(original, hwnd, message, wParam, lParam);
}

int CALLBACK SheetCallback(HWND hwnd, UINT message, LPARAM)
{
    if (message == PSCB_INITIALIZED && g_startingSheet != nullptr) {
        SheetSession* session = g_startingSheet;
        session->host.hwnd = hwnd;
        ::SetPropW(hwnd, kSheetProperty, session);
        session->original = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetProcedure)));
        ::PostMessageW(hwnd, kSheetInitialized, 0, 0);
    }
    return 0;
}

}  // namespace

int Win32Toolkit::DoModalSheet(ui::CPropertySheet& sheet, ui::WindowHost* owner)
{
    SheetSession session{*this, sheet, {}, {}, nullptr, false};
    std::vector<PROPSHEETPAGEW> records;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        ui::CPropertyPage& page = sheet.GetPage(i);
        // As the framework does, each page takes the sheet's own font: the sheet sizes
        // itself by its font's dialog units, and a page in a wider font would not fit.
        ui::DialogTemplate description = page.Template();
        description.fontFace = kSheetFont;
        session.pages.push_back(
            std::make_unique<PageSession>(PageSession{session, page, BuildDialogTemplate(description), nullptr}));
        PROPSHEETPAGEW record{};
        record.dwSize = sizeof record;
        // No PSP_USETITLE: the tab shows the template's caption.
        record.dwFlags = PSP_DLGINDIRECT | (page.m_dwPageFlags & PSP_HASHELP);
        record.hInstance = Instance();
        record.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(session.pages.back()->bytes.data());
        record.pfnDlgProc = &PageProcedure;
        record.lParam = reinterpret_cast<LPARAM>(session.pages.back().get());
        records.push_back(record);
    }
    const std::wstring caption = Widen(sheet.Caption());
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | (sheet.m_dwSheetFlags & (PSH_NOAPPLYNOW | PSH_HASHELP));
    header.hwndParent = owner != nullptr ? reinterpret_cast<HWND>(owner->Handle()) : nullptr;
    header.hInstance = Instance();
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(records.size());
    header.nStartPage = static_cast<UINT>(sheet.StartPage());
    header.ppsp = records.data();
    header.pfnCallback = &SheetCallback;

    g_startingSheet = &session;
    m_sheets.push_back(&session.host.hwnd);
    const INT_PTR shown = ::PropertySheetW(&header);
    m_sheets.pop_back();
    g_startingSheet = nullptr;
    sheet.Detach();
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        sheet.GetPage(i).Detach();
    return shown >= 0 && session.confirmed ? ui::ID_OK : ui::ID_CANCEL;
}

bool Win32Toolkit::BringSheetToFront()
{
    if (m_sheets.empty() || *m_sheets.back() == nullptr)
        return false;
    // The sheet, or what it has open over it (a mailbox's dialog, a message box), which
    // keeps the input.
    const HWND sheet = *m_sheets.back();
    if (::IsIconic(sheet))
        ::ShowWindow(sheet, SW_RESTORE);
    ::SetForegroundWindow(::GetLastActivePopup(sheet));
    return true;
}

}  // namespace shell_win32
