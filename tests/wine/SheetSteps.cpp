// The driver's steps for the settings sheet, the journal viewer, message boxes and the
// file-open dialog of a running quillbox.exe. Windows are named by their title.
//
//   wait-window TITLE MS    a dialog titled TITLE is visible
//   wait-closed TITLE MS    no dialog titled TITLE is left
//   dialogs TITLE           how many dialogs titled TITLE show
//   foreground              the title of the desktop's foreground window
//   window-state TITLE      "enabled" or "disabled": whether dialog TITLE takes input
//   tabs                    the sheet's tab texts, one per line
//   page INDEX              chooses the sheet's tab INDEX (as a click does)
//   current                 the index of the tab showing
//   set ID TEXT             types TEXT into control ID of the page showing
//   get ID                  the text of control ID of the page showing
//   state ID                "enabled" or "disabled", and "checked" for a check box
//   style ID                the control's window style in hexadecimal
//   click ID                clicks button or check box ID of the page showing
//   items ID                the items of combo box ID of the page showing, one per line
//   choose ID INDEX         chooses item INDEX of combo box ID as the user does: the
//                           selection, then CBN_SELCHANGE to the page
//   down ID                 presses the Down key in combo box ID: the next item, chosen
//                           and notified by the control itself
//   drop ID open|closed     shows or hides combo box ID's list (for a screenshot)
//   dialog-STEP TITLE ID ...  one of the nine steps above (set to drop) on control ID of
//                           dialog TITLE instead of the page showing
//   cells ID                the rows of list ID of the page showing, one per line, their
//                           columns joined by " | "
//   row-rect ID ROW         the screen rectangle of row ROW of that list: "x y width height"
//   buttons                 the texts of the sheet's buttons 1, 2, 3 (Apply), 9 (Help)
//   press ok|cancel         presses the sheet's OK or Cancel button
//   message TITLE MS        a message box titled TITLE shows: its text
//   dismiss TITLE           presses OK of the message box titled TITLE
//   list-rows TITLE ID      the rows of list ID of dialog TITLE, one per line after "|"
//   list-look TITLE ID      the list's styles, colours and first column width
//   close TITLE             presses the dialog's confirm button (IDOK)
//   choose-file PATH MS     a file-open dialog shows: types PATH as its file name and
//                           confirms it; the dialog closes
//   placement TITLE         "centred" when dialog TITLE sits in the middle of the work
//                           area (to a pixel), else where it and the work area are
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DriverSteps.h"

namespace {

// WM_GETTEXT itself: GetWindowText does not ask a window of another process for an
// edit's current text.
std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// The visible dialogs of another process with exactly this title.
std::vector<HWND> FindDialogs(const std::wstring& title)
{
    struct Search {
        std::wstring title;
        std::vector<HWND> found;
    } search{title, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (lstrcmpW(className, L"#32770") == 0 && IsWindowVisible(window) && TextOf(window) == s->title)
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindDialog(const std::wstring& title)
{
    const std::vector<HWND> found = FindDialogs(title);
    return found.empty() ? nullptr : found.front();
}

// The settings sheet, in any language: the program's dialog with the tabs of its pages.
HWND Sheet()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window) ||
                FindWindowExW(window, nullptr, WC_TABCONTROLW, nullptr) == nullptr)
                return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A visible file-open dialog: a dialog with the file name box (cmb13) or edit (edt1).
HWND FindFileDialog()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window))
                return TRUE;
            if (GetDlgItem(window, 0x47C) == nullptr && GetDlgItem(window, 0x480) == nullptr)
                return TRUE;
            *reinterpret_cast<HWND*>(param) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND CurrentPage()
{
    HWND sheet = Sheet();
    return sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
}

HWND PageControl(int id)
{
    HWND page = CurrentPage();
    return page != nullptr ? GetDlgItem(page, id) : nullptr;
}

// A list-view's rows, their columns (the first one, or all of them) joined by " | ", read
// through memory of the list's own process.
std::vector<std::wstring> ListRows(HWND list, bool allColumns = false)
{
    std::vector<std::wstring> rows;
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = allColumns && header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr)
        return rows;
    constexpr SIZE_T kRoom = 8192;
    auto* remote = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kRoom, MEM_COMMIT, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; remote != nullptr && i < count; ++i) {
        std::wstring row;
        for (int column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.iSubItem = column;
            item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
            item.cchTextMax = kRoom / sizeof(wchar_t);
            WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            const LRESULT length =
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
            std::wstring text(static_cast<std::size_t>(length), L'\0');
            if (length > 0)
                ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(),
                                  static_cast<SIZE_T>(length) * sizeof(wchar_t), nullptr);
            row += (column == 0 ? L"" : L" | ") + text;
        }
        rows.push_back(row);
    }
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return rows;
}

// The screen rectangle of a list-view row, through memory of the list's own process.
bool RowRect(HWND list, int row, RECT& rect)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr)
        return false;
    auto* remote = static_cast<RECT*>(VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE));
    rect = RECT{LVIR_BOUNDS, 0, 0, 0};
    bool ok = remote != nullptr && WriteProcessMemory(process, remote, &rect, sizeof rect, nullptr) &&
              SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote)) &&
              ReadProcessMemory(process, remote, &rect, sizeof rect, nullptr);
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    ok = ok && MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2) != 0;
    return ok;
}

// The texts of a tab control's tabs: the tab records live in the other process, so each
// is read through its memory.
std::vector<std::wstring> TabTexts(HWND tabs)
{
    std::vector<std::wstring> texts;
    DWORD pid = 0;
    GetWindowThreadProcessId(tabs, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr)
        return texts;
    auto* remote = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; remote != nullptr && i < count; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = reinterpret_cast<LPWSTR>(remote + 1024);
        item.cchTextMax = 256;
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
        wchar_t tab[257] = {};
        ReadProcessMemory(process, remote + 1024, tab, 256 * sizeof(wchar_t), nullptr);
        texts.push_back(tab);
    }
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return texts;
}

}  // namespace

bool SheetStep(const Step& given, Answer& answer)
{
    // "dialog-STEP TITLE ID ...": STEP on the controls of dialog TITLE.
    Step step = given;
    HWND controls = nullptr;
    if (given.Name().rfind(L"dialog-", 0) == 0) {
        controls = FindDialog(given.Text(1));
        step.words.erase(step.words.begin() + 1);
        step.words[0] = given.Name().substr(7);
    }
    const std::wstring& name = step.Name();
    const std::wstring title = step.Text(1);
    auto lines = [](const std::vector<std::wstring>& texts, const char* before = "") {
        std::string joined;
        for (const std::wstring& text : texts)
            joined += (joined.empty() ? "" : "\n") + std::string(before) + Utf8(text);
        return joined;
    };
    if (name == L"wait-window") {
        const bool ok = WaitFor(step.Number(2, 5000), [&] { return FindDialog(title) != nullptr; });
        answer = Report(ok, "window [" + Utf8(title) + "] shows");
    } else if (name == L"wait-closed") {
        const bool ok = WaitFor(step.Number(2, 5000), [&] { return FindDialog(title) == nullptr; });
        answer = Report(ok, "window [" + Utf8(title) + "] is closed");
    } else if (name == L"dialogs") {
        answer = Value(std::to_string(FindDialogs(title).size()));
    } else if (name == L"foreground") {
        HWND window = GetForegroundWindow();
        answer = window != nullptr ? Value(Utf8(TextOf(window))) : Report(false, "no foreground window");
    } else if (name == L"window-state") {
        HWND window = FindDialog(title);
        answer = window != nullptr ? Value(IsWindowEnabled(window) ? "enabled" : "disabled")
                                   : Report(false, "no window [" + Utf8(title) + "]");
    } else if (name == L"tabs") {
        HWND sheet = Sheet();
        HWND tabs = sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
        answer = tabs != nullptr ? Value(lines(TabTexts(tabs))) : Report(false, "no sheet with tabs");
    } else if (name == L"page") {
        HWND sheet = Sheet();
        const bool ok = sheet != nullptr && SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(step.Number(1, 0)), 0) != 0;
        answer = Report(ok, "tab " + std::to_string(step.Number(1, 0)) + " chosen");
    } else if (name == L"current") {
        HWND page = CurrentPage();
        answer = page != nullptr
                     ? Value(std::to_string(SendMessageW(Sheet(), PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0)))
                     : Report(false, "no page showing");
    } else if (name == L"set" || name == L"get" || name == L"state" || name == L"style" || name == L"click" ||
               name == L"items" || name == L"choose" || name == L"down" || name == L"drop") {
        const int id = step.Number(1, 0);
        HWND control = given.Name() != name ? (controls != nullptr ? GetDlgItem(controls, id) : nullptr) : PageControl(id);
        const std::string which = "control " + std::to_string(id);
        if (control == nullptr) {
            answer = Report(false, "no " + which + (given.Name() != name ? " in that dialog" : " on the page showing"));
        } else if (name == L"set") {
            const std::wstring text = step.Text(2);
            const bool ok = SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
            answer = Report(ok, which + " set to [" + Utf8(text) + "]");
        } else if (name == L"get") {
            answer = Value(Utf8(TextOf(control)));
        } else if (name == L"state") {
            const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            answer = Value(std::string(IsWindowEnabled(control) ? "enabled" : "disabled") + (checked ? " checked" : ""));
        } else if (name == L"style") {
            char style[16];
            std::snprintf(style, sizeof style, "%08lX", static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE)));
            answer = Value(style);
        } else if (name == L"click") {
            // Posted: the click's handler may open a window of its own.
            const bool ok = PostMessageW(control, BM_CLICK, 0, 0) != FALSE;
            Sleep(300);
            answer = Report(ok, "clicked " + which);
        } else if (name == L"items") {
            std::vector<std::wstring> items;
            const int count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                wchar_t item[256] = {};
                if (SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256)
                    SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                items.push_back(item);
            }
            answer = Value(lines(items));
        } else if (name == L"choose") {
            const int index = step.Number(2, 0);
            const bool selected = SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == index;
            // CB_SETCURSEL notifies no one; the user's choice tells the page.
            SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
            answer = Report(selected, "chose item " + std::to_string(index) + " of " + which);
        } else if (name == L"down") {
            const bool ok = PostMessageW(control, WM_KEYDOWN, VK_DOWN, 1) && PostMessageW(control, WM_KEYUP, VK_DOWN, 0xC0000001);
            Sleep(300);
            answer = Report(ok, "pressed Down in " + which);
        } else {
            const BOOL open = step.Text(2) == L"open";
            const bool ok = PostMessageW(control, CB_SHOWDROPDOWN, open, 0) != FALSE;
            Sleep(300);
            answer = Report(ok, "list of " + which + (open ? " open" : " closed"));
        }
    } else if (name == L"cells" || name == L"row-rect") {
        HWND list = PageControl(step.Number(1, 0));
        RECT r{};
        if (list == nullptr)
            answer = Report(false, "no such list on the page showing");
        else if (name == L"cells")
            answer = Value(lines(ListRows(list, true)));
        else if (!RowRect(list, step.Number(2, 0), r))
            answer = Report(false, "no row " + std::to_string(step.Number(2, 0)));
        else
            answer = Value(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
                           " " + std::to_string(r.bottom - r.top));
    } else if (name == L"buttons") {
        HWND sheet = Sheet();
        if (sheet == nullptr) {
            answer = Report(false, "no sheet");
        } else {
            std::string buttons;
            for (int id : {IDOK, IDCANCEL, 0x3021, IDHELP}) {  // 0x3021: the Apply button
                HWND button = GetDlgItem(sheet, id);
                buttons += (buttons.empty() ? "" : "\n") + std::to_string(id) +
                           (button != nullptr && IsWindowVisible(button) ? " shown " + Utf8(TextOf(button)) : " none");
            }
            answer = Value(buttons);
        }
    } else if (name == L"press") {
        HWND sheet = Sheet();
        const WPARAM button = step.Text(1) == L"ok" ? PSBTN_OK : PSBTN_CANCEL;
        const bool ok = sheet != nullptr && PostMessageW(sheet, PSM_PRESSBUTTON, button, 0);
        answer = Report(ok, "pressed " + Utf8(step.Text(1)));
    } else if (name == L"message") {
        HWND box = nullptr;
        if (!WaitFor(step.Number(2, 5000), [&] { return (box = FindDialog(title)) != nullptr; })) {
            answer = Report(false, "no message box [" + Utf8(title) + "]");
        } else {
            Sleep(200);
            wchar_t message[1024] = {};
            GetDlgItemTextW(box, 0xFFFF, message, 1024);  // the message box's text
            answer = Value(Utf8(message));
        }
    } else if (name == L"dismiss" || name == L"close") {
        HWND window = FindDialog(title);
        const bool ok = window != nullptr && PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        answer = Report(ok, "pressed OK of [" + Utf8(title) + "]");
    } else if (name == L"list-rows" || name == L"list-look") {
        HWND window = FindDialog(title);
        HWND list = window != nullptr ? GetDlgItem(window, step.Number(2, 0)) : nullptr;
        if (list == nullptr) {
            answer = Report(false, "no such list");
        } else if (name == L"list-rows") {
            answer = Value(lines(ListRows(list), "|"));  // "|" shows an empty row too
        } else {
            char look[160];
            std::snprintf(look, sizeof look, "style %08lX exstyle %08lX listex %08lX bk %06lX textbk %06lX width0 %d",
                          static_cast<unsigned long>(GetWindowLongW(list, GWL_STYLE)),
                          static_cast<unsigned long>(GetWindowLongW(list, GWL_EXSTYLE)),
                          static_cast<unsigned long>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
                          static_cast<unsigned long>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)),
                          static_cast<unsigned long>(SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0)),
                          static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0)));
            answer = Value(look);
        }
    } else if (name == L"placement") {
        HWND window = FindDialog(title);
        RECT rect{};
        RECT work{};
        if (window == nullptr || !GetWindowRect(window, &rect) || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
            answer = Report(false, "no window [" + Utf8(title) + "]");
        } else {
            // Twice the offset of the centres, so that odd sizes need no rounding.
            const long dx = (rect.left + rect.right) - (work.left + work.right);
            const long dy = (rect.top + rect.bottom) - (work.top + work.bottom);
            char where[128];
            std::snprintf(where, sizeof where, "window %ld,%ld-%ld,%ld work area %ld,%ld-%ld,%ld", rect.left, rect.top,
                          rect.right, rect.bottom, work.left, work.top, work.right, work.bottom);
            answer = Value(dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 ? "centred" : where);
        }
    } else if (name == L"choose-file") {
        HWND dialog = nullptr;
        if (!WaitFor(step.Number(2, 5000), [&] { return (dialog = FindFileDialog()) != nullptr; })) {
            answer = Report(false, "no file dialog opened");
        } else {
            Sleep(300);
            HWND edit = GetDlgItem(dialog, 0x47C);
            if (edit == nullptr)
                edit = GetDlgItem(dialog, 0x480);
            const std::wstring path = step.Text(1);
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            const bool closed = WaitFor(3000, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
            answer = Report(closed, "chose [" + Utf8(path) + "] and the file dialog closed");
        }
    } else {
        return false;
    }
    return true;
}
