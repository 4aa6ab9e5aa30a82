#pragma once
// The window of a property sheet over Qt Widgets: a tab for each page (its template's
// caption), the pages themselves made from their templates the first time they show,
// and the sheet's OK and Cancel buttons. It reports to the sheet and its pages in the
// order PropertySheet.h gives; a page that refuses to be left keeps showing.
#include <map>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "ui/PropertySheet.h"

class QEventLoop;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace shell_qt {

class QtToolkit;
class QtWindow;

class QtSheetWindow final : public ui::SheetHost {
public:
    QtSheetWindow(QtToolkit& toolkit, ui::CPropertySheet& sheet, QWidget* owner);
    ~QtSheetWindow() override;
    QtSheetWindow(const QtSheetWindow&) = delete;
    QtSheetWindow& operator=(const QtSheetWindow&) = delete;

    // Makes the window and its start page, runs the sheet's OnInitDialog and shows it.
    void Initialise();
    void RunModalLoop();
    // Every page made is destroyed and detached, then the sheet.
    void Destroy();
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

    QWidget* Widget() const;
    QTabBar* Tabs() const { return m_tabs; }
    QPushButton* Button(int id) const;
    // The window of page index, when it has been made.
    QtWindow* Page(int index) const;

    // What the buttons, the keys and the close box do.
    void PressOk();
    void PressCancel();
    void PressFocusedOrOk();  // Enter

    ui::WindowHandle Handle() const override;
    void SetButtonText(int id, const std::string& text) override;
    bool SetActivePage(int index) override;
    int GetActiveIndex() const override { return m_active; }

private:
    class Frame;
    void Show(int index);
    void End(int result);

    QtToolkit& m_toolkit;
    ui::CPropertySheet& m_sheet;
    QPointer<QWidget> m_owner;
    std::unique_ptr<Frame> m_frame;
    QTabBar* m_tabs = nullptr;          // owned by m_frame
    QStackedWidget* m_pages = nullptr;  // owned by m_frame
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::map<int, std::unique_ptr<QtWindow>> m_windows;
    QEventLoop* m_loop = nullptr;
    int m_active = -1;
    bool m_switching = false;  // the tab bar is being set by us, not by the user
    bool m_ended = false;
    bool m_destroyed = false;
    int m_result = ui::ID_CANCEL;
};

}  // namespace shell_qt
