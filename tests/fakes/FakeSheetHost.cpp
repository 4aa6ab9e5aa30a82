/*
 * Calls a property sheet's handlers in the order a user's actions would and logs the steps in
 * events. Show makes a page on its first visit and then activates it; leaving a page or pressing
 * OK first asks it through OnKillActive, and a refusal keeps it showing. Clicks and choices change
 * the control before the page is told, so its handler sees the new state. The destructor still
 * calls the sheet, which must therefore outlive the host.
 */
#include "fakes/FakeSheetHost.h"

#include "base/Format.h"
#include "ui/DialogTemplate.h"
#include "ui/ListCtrl.h"

FakeSheetHost::FakeSheetHost(ui::CPropertySheet& sheet) : m_sheet(sheet)
{
    const int start = sheet.StartPage() >= 0 && sheet.StartPage() < sheet.GetPageCount() ? sheet.StartPage() : 0;
    Show(start);
    // By now the start page is made and active, so the sheet's OnInitDialog can rely on a showing
    // page.
    sheet.Attach(*this);
    sheet.OnInitDialog();
}

FakeSheetHost::~FakeSheetHost()
{
    for (auto& [index, window] : m_windows) {
        ui::CPropertyPage& page = m_sheet.GetPage(index);
        page.OnDestroy();
        page.Detach();
    }
    m_sheet.Detach();
}

FakeWindowHost& FakeSheetHost::Page(int index)
{
    std::unique_ptr<FakeWindowHost>& window = m_windows[index];
    if (!window)
        window = std::make_unique<FakeWindowHost>();
    return *window;
}

void FakeSheetHost::Show(int index)
{
    ui::CPropertyPage& page = m_sheet.GetPage(index);
    // Ask this before calling Page, which adds the window to the map and so makes the page count
    // as made.
    if (!IsMade(index)) {
        events.push_back(StrFormat("make %d", index));
        FakeWindowHost& window = Page(index);
        // The template's disabled controls start disabled, the others enabled.
        for (const ui::ControlTemplate& control : page.Template().controls)
            if (control.id != ui::ID_STATIC)
                window.items[control.id].enabled = (control.style & ui::STYLE_DISABLED) == 0;
        // Attached after the template's states are in place, so that OnInitDialog can change them
        // without being overwritten.
        page.Attach(window);
        page.OnInitDialog();
    }
    events.push_back(StrFormat("show %d", index));
    // Set before OnSetActive, so a handler that asks for the active index gets the new page.
    m_active = index;
    page.OnSetActive();
}

bool FakeSheetHost::SetActivePage(int index)
{
    if (m_ended || index < 0 || index >= m_sheet.GetPageCount())
        return false;
    // Choosing the showing page again succeeds without leaving or activating it.
    if (index == m_active)
        return true;
    if (m_active >= 0) {
        events.push_back(StrFormat("leave %d", m_active));
        if (!m_sheet.GetPage(m_active).OnKillActive()) {
            events.push_back(StrFormat("refused %d", m_active));
            return false;
        }
    }
    Show(index);
    return true;
}

void FakeSheetHost::Click(int id)
{
    ui::CPropertyPage& page = m_sheet.GetPage(m_active);
    const ui::ControlTemplate* control = page.Template().Find(id);
    FakeWindowHost& window = Showing();
    if (control != nullptr && control->kind == ui::ControlKind::Button &&
        (control->style & 0xF) == ui::BUTTON_AUTOCHECKBOX)
        window.items[id].check = window.items[id].check == ui::CHECK_CHECKED ? ui::CHECK_CLEAR : ui::CHECK_CHECKED;
    page.OnCommand(id, 0);  // BN_CLICKED
}

void FakeSheetHost::Choose(int id, int index)
{
    Showing().comboBoxes[id].SetCurSel(index);
    m_sheet.GetPage(m_active).OnCommand(id, ui::COMBO_SELCHANGE);
}

void FakeSheetHost::SelectRow(int id, int index)
{
    Showing().listViews[id].SelectItem(index);
    m_sheet.GetPage(m_active).OnNotify(id, ui::LIST_ITEMCHANGED);
}

void FakeSheetHost::DoubleClickRow(int id, int index)
{
    // The page hears of the changed selection before the double click.
    SelectRow(id, index);
    m_sheet.GetPage(m_active).OnNotify(id, ui::NOTIFY_DBLCLK);
}

int FakeSheetHost::PressOk()
{
    events.push_back(StrFormat("leave %d", m_active));
    if (!m_sheet.GetPage(m_active).OnKillActive()) {
        events.push_back(StrFormat("refused %d", m_active));
        return 0;
    }
    // Only pages that were made get OnOK, in index order; a page never visited is skipped.
    for (auto& [index, window] : m_windows)
        m_sheet.GetPage(index).OnOK();
    events.push_back("ok");
    m_ended = true;
    return ui::ID_OK;
}

int FakeSheetHost::PressCancel()
{
    // Unlike OK, cancelling does not ask the showing page, so it cannot be refused.
    for (auto& [index, window] : m_windows)
        m_sheet.GetPage(index).OnCancel();
    events.push_back("cancel");
    m_ended = true;
    return ui::ID_CANCEL;
}

void FakeSheetHost::SetButtonText(int id, const std::string& text)
{
    buttonTexts[id] = text;
    events.push_back(StrFormat("button %d ", id) + text);
}
