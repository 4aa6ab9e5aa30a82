// One check of the POP3 mailbox: log in, read the message count, and on a change the
// new-mail block and the forwarding pass.
#include "check/MailboxCheck.h"

#include "base/Cp1251.h"
#include "base/Format.h"
#include "mail/PopSession.h"

CMailboxCheck::CMailboxCheck(MailSettings settings, int lastCount, std::shared_ptr<CJournal> journal,
                             CheckServices services)
    : m_settings(std::move(settings)),
      m_nLastCount(lastCount),
      m_journal(std::move(journal)),
      m_services(std::move(services)),
      m_connections(std::make_shared<CCancelSet>())
{
}

std::unique_ptr<platform::Connection> CMailboxCheck::NewConnection()
{
    return m_connections->Watch(m_services.connect ? m_services.connect() : nullptr);
}

CheckResult CMailboxCheck::Run(const CountChanged& countChanged)
{
    const MailSettings& s = m_settings;
    CheckResult result;
    CPopSession pop(NewConnection(), m_services.secure);
    pop.SetSecurity(s.m_nSecurityPOP, s.m_strFingerprintPOP);

    if (!pop.Connect(s.m_strServer, static_cast<unsigned short>(s.m_nPortPOP))) {
        CJournalBlock block(*m_journal);
        block.Line(StrFormat("Unable connect to POP-server %s on port %d", s.m_strServer.c_str(),
                             static_cast<int>(s.m_nPortPOP)),
                   true);
        block.Line(pop.GetError(), false);
        block.Line("", false);
        result.failure = pop.GetError();
        return result;
    }

    if (!pop.Login(s.m_strUser, s.m_strPass)) {
        pop.Close();
        CJournalBlock block(*m_journal);
        block.Line("Unable login to POP-server as " + s.m_strUser, true);
        block.Line(pop.GetError(), false);
        block.Line("", false);
        result.outcome = CheckOutcome::NotLoggedIn;
        result.failure = pop.GetError();
        return result;
    }

    const int count = pop.m_nCount;
    result.count = count;
    if (count == 0) {
        result.outcome = CheckOutcome::Empty;
        return result;
    }
    if (count == m_nLastCount) {
        result.outcome = CheckOutcome::Unchanged;
        return result;
    }

    result.outcome = CheckOutcome::Changed;
    if (countChanged)
        countChanged(count);
    // The line carries the change since the last check. After a fall (messages removed
    // elsewhere) it is negative, and the line says so as it is: any positive number would
    // claim mail that may not exist.
    {
        CJournalBlock block(*m_journal);
        block.Line(StrFormat("%s%d)", W1251("Получена новая почта (").c_str(), count - m_nLastCount), true);
        block.Line("", false);
    }
    // Runs over messages m_nLastCount + 1 to count: none after a fall.
    if (s.m_bForward || s.m_bPager)
        ForwardNewMessages(pop, count);
    return result;
}
