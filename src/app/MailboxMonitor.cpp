/*
 * Keeps the list of watched mailboxes and turns the results of their checks into state, which is
 * passed to the listener. RunCheck marks a mailbox busy and hands a check to the runner; its
 * reports come back through OnNewMail and OnCheckDone, which look the mailbox up by id, update its
 * counts and error, and tell the listener. What one check leaves behind, the last count and the
 * UIDL refusal, is given to the next by NewCheck. An error set or ended outside OnNewMail goes
 * through SetError, so that a repeated one is not told twice. A change of the list keeps the
 * Mailbox objects that stay, and with them their ids, so a running check still finds its mailbox.
 */
#include "app/MailboxMonitor.h"

#include <algorithm>
#include <utility>

#include "app/CheckFailureWording.h"
#include "base/Format.h"
#include "check/ConnectionTrial.h"
#include "settings/SettingsTable.h"
#include "text/Texts.h"

std::string Mailbox::Name() const
{
    const MailboxSettings& settings = Settings();
    return settings.m_strName.empty() ? settings.m_strUser + "@" + settings.m_strServer : settings.m_strName;
}

std::string Mailbox::Label() const { return Settings().m_strSection == PROFILE_SECTION ? std::string() : Name(); }

// The runner is built from m_services, not from the parameter, which has been moved from by then;
// this relies on m_services being declared before m_checks.
CMailboxMonitor::CMailboxMonitor(MailSettings& settings, MonitorServices services, MonitorListener& listener)
    : m_settings(settings),
      m_services(std::move(services)),
      m_listener(listener),
      m_checks(m_services.post, m_services.checkOnCallersThread)
{
    // The first mailbox refers to its part of the settings record instead of copying it, so a
    // change in the record is seen here at once. Its id is 1, and ids only count up, so a late
    // report cannot reach a newer mailbox by mistake.
    m_mailboxes.push_back(std::make_unique<Mailbox>(++m_nLastId, static_cast<MailboxSettings&>(m_settings)));
}

void CMailboxMonitor::WatchMailboxes(std::vector<MailboxSettings> further)
{
    std::vector<std::unique_ptr<Mailbox>> list;
    // Leaves a null pointer at the front of the old list, which is why the search below starts one
    // further on.
    list.push_back(std::move(m_mailboxes.front()));
    for (MailboxSettings& settings : further) {
        // A slot already taken over is null and is skipped, so of two settings with the same
        // section the second gets a fresh mailbox. An empty section matches nothing.
        const auto same = std::find_if(m_mailboxes.begin() + 1, m_mailboxes.end(), [&](const auto& box) {
            return box && !settings.m_strSection.empty() && box->Settings().m_strSection == settings.m_strSection;
        });
        std::unique_ptr<Mailbox> box = same != m_mailboxes.end() ? std::move(*same) : std::make_unique<Mailbox>(++m_nLastId);
        // Assigned only after the search, which still reads the section from settings.
        box->Settings() = std::move(settings);
        list.push_back(std::move(box));
    }
    // Mailboxes not carried over are destroyed here; a report for one of them finds no id and is
    // dropped.
    m_mailboxes = std::move(list);
    // Runs on the finished list, because SetError may show the listener the state of every
    // mailbox.
    for (std::size_t i = 0; i < Count(); ++i)
        CheckPassword(i);
    m_listener.UpdateState(State());
    // The flag is set only when the listener is really told, so with notifications off a later
    // call can still do it.
    if (NeedsSetUp() && !m_bToldSetUp && m_settings.m_bNotify != 0) {
        m_bToldSetUp = true;
        m_listener.TellSetUp();
    }
}

void CMailboxMonitor::SaveMailboxes(std::vector<MailboxSettings> further)
{
    const auto kept = [&](const Mailbox& box) {
        return std::any_of(further.begin(), further.end(), [&](const MailboxSettings& settings) {
            return !settings.m_strSection.empty() && settings.m_strSection == box.Settings().m_strSection;
        });
    };
    // Must come before WriteMailboxes: an added mailbox has no section yet, and once it is given a
    // freed one, the removed mailbox would count as kept. The first mailbox is outside the range.
    m_mailboxes.erase(std::remove_if(m_mailboxes.begin() + 1, m_mailboxes.end(),
                                     [&](const auto& box) { return !kept(*box); }),
                      m_mailboxes.end());
    m_services.store.WriteMailboxes(further);
    WatchMailboxes(std::move(further));
}

void CMailboxMonitor::CheckPassword(std::size_t mailbox)
{
    Mailbox& box = *m_mailboxes[mailbox];
    // Only an error with the locked password's own text is cleared below; a failure left by a
    // check stays until a check ends it.
    box.passwordLocked = !m_services.store.SecretOpens(KEY_PASS, box.Settings().m_strSection);
    const std::string& locked = Text(TXT_ERROR_PASSWORD_LOCKED);
    if (box.passwordLocked)
        SetError(mailbox, locked);
    else if (box.error == locked)
        SetError(mailbox, "");
}

void CMailboxMonitor::RetryLockedPasswords()
{
    for (std::size_t i = 0; i < Count(); ++i) {
        Mailbox& box = *m_mailboxes[i];
        const std::string& section = box.Settings().m_strSection;
        if (box.passwordLocked && m_services.store.SecretOpens(KEY_PASS, section)) {
            // The password could not be read while it was locked, so it is fetched now; without it
            // CanCheck would still refuse a mailbox that signs in by password.
            box.Settings().m_strPass = m_services.store.ReadSecret(KEY_PASS, section);
            box.passwordLocked = false;
            SetError(i, "");
        }
    }
}

bool CMailboxMonitor::CanCheck(std::size_t mailbox) const
{
    const MailboxSettings& settings = m_mailboxes[mailbox]->Settings();
    // A login with an OAuth2 token needs no password.
    return settings.m_bChecked != 0 && !settings.m_strServer.empty() && !settings.m_strUser.empty() &&
           (!settings.m_strPass.empty() || SignsInWithToken(settings.m_nSignInPOP));
}

bool CMailboxMonitor::NeedsSetUp() const
{
    return std::none_of(m_mailboxes.begin(), m_mailboxes.end(),
                        [](const auto& box) { return !box->Settings().m_strServer.empty(); });
}

bool CMailboxMonitor::IsCheckGateOpen(std::size_t mailbox) const
{
    const Mailbox& box = *m_mailboxes[mailbox];
    return !box.busy && !box.passwordLocked && CanCheck(mailbox);
}

CMailboxCheck CMailboxMonitor::NewCheck(std::size_t mailbox) const
{
    const Mailbox& box = *m_mailboxes[mailbox];
    CMailboxCheck check(SettingsOfMailbox(m_settings, box.Settings()), MailboxState{box.lastCount, box.uidlRefused},
                        m_services.journal, m_services.check, m_checkRun);
    check.NameInJournal(box.Label());
    return check;
}

void CMailboxMonitor::RunCheck(std::size_t mailbox)
{
    Mailbox& box = *m_mailboxes[mailbox];
    // Set before Start, since a check on the caller's thread reports its end inside that call; set
    // afterwards, busy would never be cleared.
    box.busy = 1;
    // The check works on a copy of the settings: a change saved meanwhile counts from the
    // next check on. Its reports find their mailbox by its id, which a save may have moved
    // or ended.
    const unsigned id = box.id;
    m_checks.Start(std::make_shared<CMailboxCheck>(NewCheck(mailbox)),
                   {[this, id](const CheckResult& soFar) { OnNewMail(id, soFar); },
                    [this, id](const CheckResult& result) { OnCheckDone(id, result); }});
}

void CMailboxMonitor::RunAllChecks()
{
    for (std::size_t i = 0; i < Count(); ++i)
        if (IsCheckGateOpen(i))
            RunCheck(i);
}

void CMailboxMonitor::CheckNow()
{
    // Neither the password lock nor CanCheck is asked here, unlike in RunAllChecks.
    for (std::size_t i = 0; i < Count(); ++i)
        if (!m_mailboxes[i]->busy && m_mailboxes[i]->Settings().m_bChecked != 0)
            RunCheck(i);
}

void CMailboxMonitor::TryConnection(const MailSettings& settings, TrialTarget target,
                                    std::function<void(const TrialReport&)> done)
{
    // A check of the settings tried, which writes nothing to the journal it is handed.
    auto trial = std::make_shared<CMailboxCheck>(settings, MailboxState{}, m_services.journal, m_services.check,
                                                 m_checkRun);
    // The callback keeps its own copy of the settings, as the caller's may be gone when the trial
    // ends. No mailbox is marked busy, so a trial does not hold up a check.
    m_checks.StartTrial(trial, target, [settings, target, done = std::move(done)](const TrialResult& result) {
        done(ReportOf(target, settings, result));
    });
}

bool CMailboxMonitor::IsCountingByIds(std::size_t mailbox) const
{
    const Mailbox& box = *m_mailboxes[mailbox];
    return box.Settings().m_bUidl != 0 && !box.uidlRefused;
}

bool CMailboxMonitor::IsMailWaiting() const
{
    // With a last count of 5 and no new mail, a mailbox counting by ids is not waiting, while one
    // counting by count is.
    for (std::size_t i = 0; i < Count(); ++i)
        if ((IsCountingByIds(i) ? m_mailboxes[i]->newMail : m_mailboxes[i]->lastCount) != 0)
            return true;
    return false;
}

void CMailboxMonitor::AcknowledgeNewMail()
{
    bool byIds = false;
    for (std::size_t i = 0; i < Count(); ++i) {
        if (!IsCountingByIds(i))
            continue;
        byIds = true;
        m_mailboxes[i]->newMail = 0;
        m_mailboxes[i]->shown = 0;
    }
    if (!byIds)
        return;
    m_listener.ShowState(State());
    m_listener.MailSeen();
}

MonitorState CMailboxMonitor::State() const
{
    MonitorState state;
    for (const auto& box : m_mailboxes)
        state.push_back(
            {box->id, box->Name(), box->Label(), box->shown, box->error, !box->Settings().m_strServer.empty()});
    return state;
}

Mailbox* CMailboxMonitor::Find(unsigned id, std::size_t& index)
{
    // When nothing is found, index is left at Count() and must not be used.
    for (index = 0; index < Count(); ++index)
        if (m_mailboxes[index]->id == id)
            return m_mailboxes[index].get();
    return nullptr;
}

void CMailboxMonitor::SetError(std::size_t mailbox, const std::string& line)
{
    Mailbox& box = *m_mailboxes[mailbox];
    if (line == box.error)
        return;
    // Read before the error is overwritten. From no error to A, the state is shown and the error
    // told; from A to B, the state is only shown; from A to none, the state is shown and ErrorOver
    // follows.
    const bool turning = box.error.empty();
    box.error = line;
    const MonitorState state = State();
    m_listener.ShowState(state);
    if (line.empty())
        m_listener.ErrorOver(box.id);
    else if (turning && AnswersOf(m_settings, box.Settings()).notify)
        m_listener.TellError(state, mailbox);
}

void CMailboxMonitor::OnNewMail(unsigned id, const CheckResult& soFar)
{
    std::size_t mailbox;
    Mailbox* box = Find(id, mailbox);
    if (box == nullptr)
        return;
    // The tooltip shows the total count (the journal line the change); counting by ids,
    // the messages that arrived since the user last looked.
    if (soFar.byIds)
        box->newMail += soFar.arrived;
    // Counting by ids, 2 unseen messages and 3 arrivals show 5; otherwise the mailbox's total is
    // shown.
    box->shown = soFar.byIds ? box->newMail : soFar.count;
    // The check has logged in: whatever kept it from the server is over.
    const bool recovered = !box->error.empty();
    // Cleared directly and not through SetError, so that one ShowState carries both the new count
    // and the end of the error.
    box->error.clear();
    m_listener.ShowState(State());
    if (recovered)
        m_listener.ErrorOver(id);
}

void CMailboxMonitor::OnCheckDone(unsigned id, const CheckResult& result)
{
    std::size_t mailbox;
    Mailbox* box = Find(id, mailbox);
    if (box == nullptr)
        return;
    const std::string& server = box->Settings().m_strServer;
    box->uidlRefused = result.uidlRefused;
    // These outcomes leave lastCount, newMail and shown alone, so the next check that logs in
    // compares with the last known count.
    switch (result.outcome) {
    case CheckOutcome::NotConnected:
    case CheckOutcome::NotLoggedIn:
    case CheckOutcome::NotTracked:
        box->busy = 0;
        SetError(mailbox, StrFormat(Text(CheckFailureWording(result)).c_str(), server.c_str()));
        return;
    default:
        break;
    }
    // Logged in: an error of the last check is over, unless this one's pass failed.
    SetError(mailbox, result.forwardFailed
                          ? StrFormat(Text(ForwardFailureWording(result)).c_str(), m_settings.m_strServerSmtp.c_str())
                          : std::string());
    switch (result.outcome) {
    case CheckOutcome::Unchanged:
        if (result.byIds)
            box->lastCount = result.count;  // messages deleted elsewhere are no news
        box->busy = 0;
        return;
    case CheckOutcome::Empty:
        // Also when the tray shows the idle state already.
        box->lastCount = 0;
        box->newMail = 0;
        box->shown = 0;
        m_listener.ShowState(State());
        box->busy = 0;
        return;
    // The shown count is not touched here; OnNewMail has already set it.
    case CheckOutcome::Changed: {
        box->lastCount = result.count;
        box->busy = 0;
        // Its own sound, program and notifications where it has them, else everyone's.
        const NewMailAnswers answers = AnswersOf(m_settings, box->Settings());
        // Only the notification asks for arrivals; the sound and the program follow any changed
        // result.
        if (answers.notify && result.arrived > 0)
            m_listener.TellNewMail(State(), mailbox, result);
        if (answers.playSound)
            m_services.desktop.PlaySoundFile(answers.sound);  // also with an empty name: the default sound
        if (!answers.program.empty())
            m_services.desktop.ShellOpen(answers.program, platform::SHOW_NORMAL);
        return;
    }
    default:
        return;
    }
}
