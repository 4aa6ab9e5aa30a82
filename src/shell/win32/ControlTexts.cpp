#include "shell/win32/ControlTexts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/TextFit.h"

namespace shell_win32 {

namespace {

// Around the controls that grow, in dialog units: the templates' margin and a little less
// than their gaps.
const int kFitMarginDu = 7;
const int kFitGapDu = 3;

std::wstring WindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(std::max(0, ::GetWindowTextW(window, text.data(), length + 1))));
    return text;
}

// The text as drawn: "&" underlines the letter after it and is not shown; "&&" shows one.
std::wstring Shown(const std::wstring& text)
{
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The extent of text in control's font.
int ExtentOf(HWND control, const std::wstring& text)
{
    if (text.empty())
        return 0;
    HDC dc = ::GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(SYSTEM_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// Whether text broken at its words fits in width and height, in control's font (a word
// wider than the width does not).
bool FitsInLines(HWND control, const std::wstring& text, int width, int height)
{
    HDC dc = ::GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(SYSTEM_FONT));
    RECT box{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, previous);
    ::ReleaseDC(control, dc);
    return box.right <= width && box.bottom <= height;
}

bool IsClass(HWND window, const wchar_t* name)
{
    wchar_t found[32] = {};
    ::GetClassNameW(window, found, 32);
    return ::lstrcmpiW(found, name) == 0;
}

}  // namespace

int TextWidthNeeded(HWND control)
{
    RECT outer{}, client{};
    ::GetWindowRect(control, &outer);
    ::GetClientRect(control, &client);
    const int frame = (outer.right - outer.left) - client.right;
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    if (IsClass(control, L"Static")) {
        const LONG type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
            return 0;  // a picture, a frame
        const std::wstring text = (style & SS_NOPREFIX) ? WindowText(control) : Shown(WindowText(control));
        // A text that breaks at its words (no SS_CENTERIMAGE) needs only to fit in its lines.
        const bool wraps = (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) && !(style & SS_CENTERIMAGE);
        if (wraps && !text.empty() && FitsInLines(control, text, client.right, client.bottom))
            return outer.right - outer.left;
        return ExtentOf(control, text) + frame;
    }
    if (IsClass(control, L"Button")) {
        const LONG type = style & BS_TYPEMASK;
        const std::wstring text = Shown(WindowText(control));
        const int edge = ::GetSystemMetrics(SM_CXEDGE);
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
            type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            // The box, a gap after it, the text and room for the focus frame around it.
            const int box = ::GetSystemMetrics(SM_CXMENUCHECK) + 2 * edge;
            const int room = client.right - box - edge;
            // A text that may break across lines needs only to fit in the lines it has.
            if ((style & BS_MULTILINE) && room > 0 && FitsInLines(control, text, room, client.bottom))
                return outer.right - outer.left;
            return box + ExtentOf(control, text) + edge + frame;
        }
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            return ExtentOf(control, text) + 4 * edge + frame;  // the raised edge and the focus frame
        return 0;
    }
    if (IsClass(control, L"ComboBox")) {
        // The widest item beside the arrow.
        int widest = 0;
        const LRESULT count = ::SendMessageW(control, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = ::SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length <= 0)
                continue;
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            ::SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(length));
            widest = std::max(widest, ExtentOf(control, item));
        }
        return widest > 0 ? widest + ::GetSystemMetrics(SM_CXVSCROLL) + 4 * ::GetSystemMetrics(SM_CXEDGE) + frame : 0;
    }
    return 0;
}

void FitControlTexts(HWND window)
{
    std::vector<HWND> controls;
    std::vector<ui::TextFitItem> items;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
        controls.push_back(child);
        items.push_back({{r.left, r.top, r.right, r.bottom}, TextWidthNeeded(child)});
    }
    RECT client{};
    ::GetClientRect(window, &client);
    RECT margin{0, 0, kFitMarginDu, 0}, gap{0, 0, kFitGapDu, 0};
    ::MapDialogRect(window, &margin);  // the dialog's own units
    ::MapDialogRect(window, &gap);
    const std::vector<ui::Rect> placed = ui::FitTexts(items, client.right, margin.right, gap.right);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (placed[i].Width() == items[i].rect.Width())
            continue;
        // A combo box is as high as its dropped-down list.
        int height = items[i].rect.Height();
        RECT dropped{};
        if (IsClass(controls[i], L"ComboBox") &&
            ::SendMessageW(controls[i], CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)))
            height = dropped.bottom - dropped.top;
        ::SetWindowPos(controls[i], nullptr, 0, 0, placed[i].Width(), height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace shell_win32
