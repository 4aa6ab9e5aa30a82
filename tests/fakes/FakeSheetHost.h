#pragma once
// Plays the toolkit's part for a property sheet, as PropertySheet.h describes it, with a
// FakeWindowHost for each page made; a test drives it like the user would:
//
//   toolkit.onModalSheet = [&](ui::CPropertySheet& sheet) {
//       FakeSheetHost host(sheet);           // the sheet with its first page
//       host.Page(0).items[1014].text = "0";
//       EXPECT_EQ(host.PressOk(), 0);        // refused: the sheet stays open
//       return host.PressCancel();
//   };
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fakes/FakeWindowHost.h"
#include "ui/PropertySheet.h"

class FakeSheetHost final : public ui::SheetHost {
public:
    // Makes the sheet's window and its start page, then runs the sheet's OnInitDialog.
    explicit FakeSheetHost(ui::CPropertySheet& sheet);
    // The window goes: every page made is destroyed and detached, then the sheet.
    ~FakeSheetHost() override;
    FakeSheetHost(const FakeSheetHost&) = delete;
    FakeSheetHost& operator=(const FakeSheetHost&) = delete;

    bool IsMade(int index) const { return m_windows.count(index) != 0; }
    // The window of a page made (made now when it was not: a test error shows as such).
    FakeWindowHost& Page(int index);
    FakeWindowHost& Showing() { return Page(m_active); }

    // The user chooses a tab: the showing page is left first; false when it refused.
    bool ChooseTab(int index) { return SetActivePage(index); }
    // A click on control id of the showing page: an automatic check box flips first.
    void Click(int id);
    // The user chooses item index of combo box id of the showing page.
    void Choose(int id, int index);
    // The user selects row index of list id of the showing page, or double-clicks it.
    void SelectRow(int id, int index);
    void DoubleClickRow(int id, int index);
    // ID_OK when the sheet ends, 0 when the showing page refused and the sheet stays.
    int PressOk();
    int PressCancel();

    ui::WindowHandle Handle() const override { return 0x5000; }
    void SetButtonText(int id, const std::string& text) override;
    bool SetActivePage(int index) override;
    int GetActiveIndex() const override { return m_active; }

    std::map<int, std::string> buttonTexts;
    std::vector<std::string> events;  // "make 1", "show 1", "leave 0", "refused 0", "ok", "cancel"

private:
    void Show(int index);

    ui::CPropertySheet& m_sheet;
    std::map<int, std::unique_ptr<FakeWindowHost>> m_windows;
    int m_active = -1;
    bool m_ended = false;
};
