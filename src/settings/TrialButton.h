#pragma once
// The button "Проверить соединение" of a page: the page's connection tried through the
// tester it is given, the button grey while the trial runs (the window stays free), and
// what the trial found in a message box over the page once it comes. A page whose window
// has gone by then shows nothing. Without a tester the button stays grey.
#include <memory>

#include "settings/ConnectionTester.h"
#include "ui/Window.h"

class CTrialButton {
public:
    explicit CTrialButton(int id) : m_id(id) {}

    void SetTester(ConnectionTester* tester) { m_pTester = tester; }
    // A trial can start: the page lets the button be used, a tester is there and no trial
    // of this button runs.
    bool CanTry() const { return m_bUsable && m_pTester != nullptr && !m_pending; }
    // The button as the page has it now: usable, unless the page greys it (its fields
    // are), when a trial can run.
    void Show(ui::WindowHost& window, bool usable = true);
    // Tries target as settings have it.
    void Try(ui::WindowHost& window, const MailSettings& settings, TrialTarget target);
    // The page's window goes: a report that comes later is dropped.
    void Forget() { m_pending.reset(); }

private:
    int m_id;
    ConnectionTester* m_pTester = nullptr;
    bool m_bUsable = true;  // as the page last showed it
    // The trial running, as the report that comes for it finds it; none once forgotten.
    std::shared_ptr<ui::WindowHost*> m_pending;
};
