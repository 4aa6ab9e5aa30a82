#include "settings/TrialButton.h"

#include "text/Texts.h"

void CTrialButton::Show(ui::WindowHost& window, bool usable)
{
    m_bUsable = usable;
    window.EnableItem(m_id, CanTry());
}

void CTrialButton::Try(ui::WindowHost& window, const MailSettings& settings, TrialTarget target)
{
    if (!CanTry())
        return;
    m_pending = std::make_shared<ui::WindowHost*>(&window);
    window.EnableItem(m_id, false);
    const std::weak_ptr<ui::WindowHost*> pending = m_pending;
    const int id = m_id;
    m_pTester->TryConnection(settings, target, [this, pending, id](const TrialReport& report) {
        const std::shared_ptr<ui::WindowHost*> shown = pending.lock();
        if (!shown)
            return;  // the page has gone, and this button with it
        ui::WindowHost& host = **shown;
        m_pending.reset();
        host.EnableItem(id, m_bUsable);
        host.MessageBox(report.message, Text(TXT_TRIAL_CAPTION),
                        report.worked ? ui::MSGBOX_ICONINFORMATION : ui::MSGBOX_ICONWARNING);
    });
}
