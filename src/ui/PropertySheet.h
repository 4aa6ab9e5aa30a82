#pragma once
// A tabbed property sheet of pages. The pages are dialogs of their own; the tab of each
// shows its template's caption. The backend makes the sheet's window and each page's
// window the first time the page is shown, and reports to these classes:
//
//   page made        page.Attach(window); page.OnInitDialog()   (fills the controls)
//   sheet made       sheet.Attach(host); sheet.OnInitDialog()   (after the first page)
//   page shown       page.OnSetActive()
//   page left        page.OnKillActive(); false keeps the page showing. This runs when
//                    another tab is chosen and when OK is pressed.
//   OK               the showing page is left as above; when it agrees, every page made
//                    gets OnOK() and the sheet ends with ID_OK
//   Cancel, Esc,     every page made gets OnCancel() and the sheet ends with ID_CANCEL;
//   close box        no values are taken
//   sheet gone       every page made gets OnDestroy() and is detached, then the sheet
//
// A page that was never shown is never made and keeps its fields as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Dialog.h"
#include "ui/Types.h"

namespace ui {

class Toolkit;
class WindowHost;

// Header flags, with the Windows values.
constexpr std::uint32_t SHEET_NOAPPLYNOW = 0x80;  // PSH_NOAPPLYNOW: no Apply button
constexpr std::uint32_t SHEET_HASHELP = 0x200;    // PSH_HASHELP: a Help button
constexpr std::uint32_t PAGE_HASHELP = 0x20;      // PSP_HASHELP: the page enables Help

class CPropertyPage : public Dialog {
public:
    // The page's flags start as the framework's: Help on.
    CPropertyPage() = default;

    // The tab's text: the caption of the page's template.
    std::string Caption() const { return Template().caption; }

    virtual bool OnSetActive() { return true; }
    // Takes the values from the controls, with the page's tests.
    virtual bool OnKillActive() { return UpdateData(true); }
    virtual void OnOK() {}
    virtual void OnCancel() {}

    std::uint32_t m_dwPageFlags = PAGE_HASHELP;
};

// What the sheet asks of its window.
class SheetHost {
public:
    virtual ~SheetHost() = default;
    virtual WindowHandle Handle() const = 0;
    // The text of one of the sheet's own buttons (ID_OK, ID_CANCEL).
    virtual void SetButtonText(int id, const std::string& text) = 0;
    // Shows page index, leaving the showing page first (which may refuse: false).
    virtual bool SetActivePage(int index) = 0;
    virtual int GetActiveIndex() const = 0;
};

class CPropertySheet {
public:
    // parent: the owner window, none for a top-level sheet; startPage: the page shown first.
    CPropertySheet(std::string caption, WindowHost* parent, int startPage);
    virtual ~CPropertySheet() = default;
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    // The page is the caller's and must outlive the sheet's window.
    void AddPage(CPropertyPage& page) { m_pages.push_back(&page); }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage& GetPage(int index) const { return *m_pages.at(static_cast<std::size_t>(index)); }
    const std::string& Caption() const { return m_strCaption; }
    WindowHost* Parent() const { return m_pParent; }
    int StartPage() const { return m_nStartPage; }

    // Runs the sheet modally through the toolkit: ID_OK or ID_CANCEL.
    int DoModal(Toolkit& toolkit);

    void Attach(SheetHost& host) { m_pSheet = &host; }
    void Detach() { m_pSheet = nullptr; }
    SheetHost* Window() const { return m_pSheet; }

    // The sheet's window exists with its first page. The framework's part does nothing
    // more; true lets the toolkit place the focus.
    virtual bool OnInitDialog() { return true; }
    bool SetActivePage(int index) { return m_pSheet != nullptr && m_pSheet->SetActivePage(index); }

    // The framework's flags: Help on, Apply on.
    std::uint32_t m_dwSheetFlags = SHEET_HASHELP;

private:
    std::string m_strCaption;
    WindowHost* m_pParent;
    int m_nStartPage;
    std::vector<CPropertyPage*> m_pages;
    SheetHost* m_pSheet = nullptr;
};

}  // namespace ui
