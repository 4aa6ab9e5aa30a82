// Drives the settings sheet, the journal viewer and message boxes of a running
// quillbox.exe from outside; scripts/wine-sheet-test.sh runs it one step at a time.
// Windows are named by their title (UTF-8 on the command line).
//
//   quillbox_sheet_driver wait-window TITLE MS    a dialog titled TITLE is visible
//   quillbox_sheet_driver wait-closed TITLE MS    no dialog titled TITLE is left
//   quillbox_sheet_driver tabs                    the sheet's tab texts, one per line
//   quillbox_sheet_driver page INDEX              chooses the sheet's tab INDEX (as a click does)
//   quillbox_sheet_driver current                 the index of the tab showing
//   quillbox_sheet_driver set ID TEXT             types TEXT into control ID of the page showing
//   quillbox_sheet_driver get ID                  the text of control ID of the page showing
//   quillbox_sheet_driver state ID                "enabled" or "disabled", and "checked" for a check box
//   quillbox_sheet_driver style ID                the control's window style in hexadecimal
//   quillbox_sheet_driver click ID                clicks button or check box ID of the page showing
//   quillbox_sheet_driver items ID                the items of combo box ID of the page showing, one per line
//   quillbox_sheet_driver choose ID INDEX         chooses item INDEX of combo box ID as the user does: the
//                                                 selection, then CBN_SELCHANGE to the page
//   quillbox_sheet_driver down ID                 presses the Down key in combo box ID: the next item,
//                                                 chosen and notified by the control itself
//   quillbox_sheet_driver drop ID open|closed     shows or hides combo box ID's list (for a screenshot)
//   quillbox_sheet_driver buttons                 the texts of the sheet's buttons 1, 2, 3 (Apply), 9 (Help)
//   quillbox_sheet_driver press ok|cancel         presses the sheet's OK or Cancel button
//   quillbox_sheet_driver message TITLE MS        a message box titled TITLE shows: its text
//   quillbox_sheet_driver dismiss TITLE           presses OK of the message box titled TITLE
//   quillbox_sheet_driver list-rows TITLE ID      the rows of list ID of dialog TITLE, one per line after "|"
//   quillbox_sheet_driver list-look TITLE ID      the list's styles, colours and first column width
//   quillbox_sheet_driver close TITLE             presses the dialog's confirm button (IDOK)
//   quillbox_sheet_driver choose-file PATH MS     a file-open dialog shows: types PATH as its file
//                                                 name and confirms it; the dialog closes
//
// Exit code 0 when the step saw what it waited for, 1 otherwise, with a line saying why.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DriverSteps.h"

namespace {

const wchar_t kSheetTitle[] = L"\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438";  // "Настройки"

// WM_GETTEXT itself: GetWindowText does not ask a window of another process for an
// edit's current text.
std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    SendMessageW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
    return text;
}

// A visible dialog of another process with exactly this title.
HWND FindDialog(const std::wstring& title)
{
    struct Search {
        std::wstring title;
        HWND found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window) || TextOf(window) != s->title)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Sheet() { return FindDialog(kSheetTitle); }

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

// A list-view item's text, read through memory of the list's own process.
std::vector<std::wstring> ListRows(HWND list)
{
    std::vector<std::wstring> rows;
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process == nullptr)
        return rows;
    constexpr SIZE_T kRoom = 8192;
    auto* remote = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kRoom, MEM_COMMIT, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; remote != nullptr && i < count; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
        item.cchTextMax = kRoom / sizeof(wchar_t);
        WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
        const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
        std::wstring text(static_cast<std::size_t>(length), L'\0');
        if (length > 0)
            ReadProcessMemory(process, remote + sizeof(LVITEMW), text.data(), static_cast<SIZE_T>(length) * sizeof(wchar_t), nullptr);
        rows.push_back(text);
    }
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return rows;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return Report(false, "no command");
    const std::wstring command = argv[1];
    auto number = [&](int index, int fallback) { return argc > index ? _wtoi(argv[index]) : fallback; };
    auto text = [&](int index) { return argc > index ? std::wstring(argv[index]) : std::wstring(); };

    if (command == L"wait-window" && argc > 2) {
        const bool ok = WaitFor(number(3, 5000), [&] { return FindDialog(text(2)) != nullptr; });
        return Report(ok, "window [" + Utf8(text(2)) + "] shows");
    }
    if (command == L"wait-closed" && argc > 2) {
        const bool ok = WaitFor(number(3, 5000), [&] { return FindDialog(text(2)) == nullptr; });
        return Report(ok, "window [" + Utf8(text(2)) + "] is closed");
    }
    if (command == L"tabs") {
        HWND sheet = Sheet();
        HWND tabs = sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)) : nullptr;
        if (tabs == nullptr)
            return Report(false, "no sheet with tabs");
        // The tab records live in the other process: read each through its memory.
        DWORD pid = 0;
        GetWindowThreadProcessId(tabs, &pid);
        HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        auto* remote = static_cast<BYTE*>(VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
        const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = reinterpret_cast<LPWSTR>(remote + 1024);
            item.cchTextMax = 256;
            WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
            SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(remote));
            wchar_t tab[257] = {};
            ReadProcessMemory(process, remote + 1024, tab, 256 * sizeof(wchar_t), nullptr);
            std::printf("%s\n", Utf8(tab).c_str());
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        CloseHandle(process);
        return 0;
    }
    if (command == L"page" && argc > 2) {
        HWND sheet = Sheet();
        const bool ok = sheet != nullptr && SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(number(2, 0)), 0) != 0;
        return Report(ok, "tab " + std::to_string(number(2, 0)) + " chosen");
    }
    if (command == L"current") {
        HWND sheet = Sheet();
        HWND page = CurrentPage();
        if (page == nullptr)
            return Report(false, "no page showing");
        std::printf("%d\n", static_cast<int>(SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0)));
        return 0;
    }
    if (command == L"set" && argc > 3) {
        HWND control = PageControl(number(2, 0));
        const bool ok = control != nullptr && SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
        return Report(ok, "control " + std::to_string(number(2, 0)) + " set to [" + Utf8(text(3)) + "]");
    }
    if (command == L"get" && argc > 2) {
        HWND control = PageControl(number(2, 0));
        if (control == nullptr)
            return Report(false, "no such control");
        std::printf("%s\n", Utf8(TextOf(control)).c_str());
        return 0;
    }
    if (command == L"state" && argc > 2) {
        HWND control = PageControl(number(2, 0));
        if (control == nullptr)
            return Report(false, "no such control");
        const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
        std::printf("%s%s\n", IsWindowEnabled(control) ? "enabled" : "disabled", checked ? " checked" : "");
        return 0;
    }
    if (command == L"style" && argc > 2) {
        HWND control = PageControl(number(2, 0));
        if (control == nullptr)
            return Report(false, "no such control");
        std::printf("%08lX\n", static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE)));
        return 0;
    }
    if (command == L"click" && argc > 2) {
        HWND control = PageControl(number(2, 0));
        // Posted: the click's handler may open a window of its own.
        const bool ok = control != nullptr && PostMessageW(control, BM_CLICK, 0, 0);
        Sleep(300);
        return Report(ok, "clicked control " + std::to_string(number(2, 0)));
    }
    if (command == L"items" && argc > 2) {
        HWND combo = PageControl(number(2, 0));
        if (combo == nullptr)
            return Report(false, "no such control");
        const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t item[256] = {};
            if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 256)
                SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            std::printf("%s\n", Utf8(item).c_str());
        }
        return 0;
    }
    if (command == L"choose" && argc > 3) {
        const int id = number(2, 0);
        HWND combo = PageControl(id);
        if (combo == nullptr)
            return Report(false, "no such control");
        const int index = number(3, 0);
        const bool selected = SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0) == index;
        // CB_SETCURSEL notifies no one; the user's choice tells the page.
        SendMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
        return Report(selected, "chose item " + std::to_string(index) + " of control " + std::to_string(id));
    }
    if (command == L"down" && argc > 2) {
        HWND combo = PageControl(number(2, 0));
        const bool ok = combo != nullptr && PostMessageW(combo, WM_KEYDOWN, VK_DOWN, 1) &&
                        PostMessageW(combo, WM_KEYUP, VK_DOWN, 0xC0000001);
        Sleep(300);
        return Report(ok, "pressed Down in control " + std::to_string(number(2, 0)));
    }
    if (command == L"drop" && argc > 3) {
        HWND combo = PageControl(number(2, 0));
        const BOOL open = text(3) == L"open";
        const bool ok = combo != nullptr && PostMessageW(combo, CB_SHOWDROPDOWN, open, 0);
        Sleep(300);
        return Report(ok, std::string("list of control ") + std::to_string(number(2, 0)) + (open ? " open" : " closed"));
    }
    if (command == L"buttons") {
        HWND sheet = Sheet();
        if (sheet == nullptr)
            return Report(false, "no sheet");
        for (int id : {IDOK, IDCANCEL, 0x3021, IDHELP}) {  // 0x3021: the Apply button
            HWND button = GetDlgItem(sheet, id);
            if (button != nullptr && IsWindowVisible(button))
                std::printf("%d shown %s\n", id, Utf8(TextOf(button)).c_str());
            else
                std::printf("%d none\n", id);
        }
        return 0;
    }
    if (command == L"press" && argc > 2) {
        HWND sheet = Sheet();
        const WPARAM button = text(2) == L"ok" ? PSBTN_OK : PSBTN_CANCEL;
        const bool ok = sheet != nullptr && PostMessageW(sheet, PSM_PRESSBUTTON, button, 0);
        return Report(ok, "pressed " + Utf8(text(2)));
    }
    if (command == L"message" && argc > 2) {
        HWND box = nullptr;
        const bool ok = WaitFor(number(3, 5000), [&] { return (box = FindDialog(text(2))) != nullptr; });
        if (!ok)
            return Report(false, "no message box [" + Utf8(text(2)) + "]");
        Sleep(200);
        wchar_t message[1024] = {};
        GetDlgItemTextW(box, 0xFFFF, message, 1024);  // the message box's text
        std::printf("%s\n", Utf8(message).c_str());
        return 0;
    }
    if ((command == L"dismiss" || command == L"close") && argc > 2) {
        HWND window = FindDialog(text(2));
        const bool ok = window != nullptr && PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return Report(ok, "pressed OK of [" + Utf8(text(2)) + "]");
    }
    if ((command == L"list-rows" || command == L"list-look") && argc > 3) {
        HWND window = FindDialog(text(2));
        HWND list = window != nullptr ? GetDlgItem(window, number(3, 0)) : nullptr;
        if (list == nullptr)
            return Report(false, "no such list");
        if (command == L"list-rows") {
            for (const std::wstring& row : ListRows(list))
                std::printf("|%s\n", Utf8(row).c_str());  // "|" shows an empty row too
            return 0;
        }
        std::printf("style %08lX exstyle %08lX listex %08lX bk %06lX textbk %06lX width0 %d\n",
                    static_cast<unsigned long>(GetWindowLongW(list, GWL_STYLE)),
                    static_cast<unsigned long>(GetWindowLongW(list, GWL_EXSTYLE)),
                    static_cast<unsigned long>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
                    static_cast<unsigned long>(SendMessageW(list, LVM_GETBKCOLOR, 0, 0)),
                    static_cast<unsigned long>(SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0)),
                    static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0)));
        return 0;
    }
    if (command == L"choose-file" && argc > 2) {
        HWND dialog = nullptr;
        if (!WaitFor(number(3, 5000), [&] { return (dialog = FindFileDialog()) != nullptr; }))
            return Report(false, "no file dialog opened");
        Sleep(300);
        HWND name = GetDlgItem(dialog, 0x47C);
        if (name == nullptr)
            name = GetDlgItem(dialog, 0x480);
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        const bool closed = WaitFor(3000, [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
        return Report(closed, "chose [" + Utf8(text(2)) + "] and the file dialog closed");
    }
    return Report(false, "unknown command " + Utf8(command));
}
