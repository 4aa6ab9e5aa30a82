#include "shell/service/Service.h"

#include <algorithm>
#include <utility>

#include "app/MainDlg.h"  // EXIT_GRACE_MS: an exit takes as long as the tray program's
#include "base/Format.h"
#include "journal/FileErrorMessage.h"
#include "shell/service/ExitCodes.h"
#include "shell/service/ReportLine.h"
#include "text/Texts.h"

namespace shell_service {

namespace {

MonitorServices MonitorServicesOf(const ServiceServices& services, std::shared_ptr<CJournal> journal,
                                  CSettingsStore& store)
{
    CheckServices check = services.check;
    check.files = &services.files;
    ServiceLoop& loop = services.loop;
    return {check, std::move(journal), services.desktop, store,
            [&loop](std::function<void()> call) { loop.Post(std::move(call)); }, services.checkOnCallersThread};
}

}  // namespace

CService::CService(ServiceServices services)
    : m_services(std::move(services)),
      m_store(m_services.profile, m_services.secrets, m_services.files),
      m_journal(std::make_shared<CJournal>(m_services.clock, m_services.files)),
      m_monitor(m_settings, MonitorServicesOf(m_services, m_journal, m_store), *this)
{
    // A further mailbox's lines carry its name already; the first's carry none.
    m_journal->SetListener([this](const std::string& prefix, const std::vector<std::string>& texts) {
        if (!prefix.empty()) {
            m_services.log(ReportLine(prefix, texts));
            return;
        }
        const std::lock_guard<std::mutex> lock(m_nameMutex);
        m_services.log(ReportLine(m_firstName + ": ", texts));
    });
}

CService::~CService() { m_journal->SetListener(nullptr); }

int CService::MailboxesToCheck() const
{
    int count = 0;
    for (std::size_t i = 0; i < m_monitor.Count(); ++i) {
        const MailboxSettings& settings = m_monitor[i].Settings();
        count += settings.m_bChecked != 0 && !settings.m_strServer.empty() ? 1 : 0;
    }
    return count;
}

void CService::KeepFirstName()
{
    const std::lock_guard<std::mutex> lock(m_nameMutex);
    m_firstName = OneLine(m_monitor.First().Name());
}

int CService::Start()
{
    m_settings = m_store.Read();
    m_monitor.WatchMailboxes(m_store.ReadMailboxes());
    const int count = MailboxesToCheck();
    if (count == 0) {
        m_services.log(StrFormat(Text(TXT_SERVICE_NO_MAILBOX).c_str(), m_services.profilePath.c_str()));
        m_services.log(Text(TXT_SERVICE_NO_MAILBOX_HINT));
        return EXIT_NO_MAILBOX;
    }
    KeepFirstName();
    ReportJournalFailure(m_journal->AtStartUp(m_settings.m_bWriteLog, m_settings.m_strLogFile));
    m_services.log(StrFormat(CountedText(TXT_SERVICE_STARTED, count).c_str(), count));
    SetCheckTimers();
    // A service started at boot checks at once, not an interval later.
    m_monitor.RetryLockedPasswords();
    m_monitor.RunAllChecks();
    return EXIT_DONE;
}

void CService::Reload()
{
    const int oldWriteLog = m_settings.m_bWriteLog;
    const std::string oldLogFile = m_settings.m_strLogFile;
    m_settings = m_store.Read();
    m_monitor.WatchMailboxes(m_store.ReadMailboxes());
    KeepFirstName();
    ReportJournalFailure(
        m_journal->AfterSettingsSaved(oldWriteLog, oldLogFile, m_settings.m_bWriteLog, m_settings.m_strLogFile));
    const int count = MailboxesToCheck();
    m_services.log(StrFormat(CountedText(TXT_SERVICE_RELOADED, count).c_str(), count));
    if (count == 0)
        m_services.log(StrFormat(Text(TXT_SERVICE_NO_MAILBOX).c_str(), m_services.profilePath.c_str()));
    SetCheckTimers();
}

bool CService::Stop()
{
    for (std::size_t i = 0; i < m_nTimedMailboxes; ++i)
        m_services.loop.KillTimer(static_cast<unsigned>(i));
    m_nTimedMailboxes = 0;
    const bool ended = m_monitor.Stop(EXIT_GRACE_MS);
    m_journal->AtExit(m_settings.m_strLogFile);
    // A check left running writes nothing more to the log, which goes with the service.
    m_journal->SetListener(nullptr);
    m_services.log(Text(TXT_SERVICE_STOPPED));
    return ended;
}

void CService::SetCheckTimers()
{
    const std::size_t count = m_monitor.Count();
    for (std::size_t i = 0; i < std::max(count, m_nTimedMailboxes); ++i) {
        const unsigned id = static_cast<unsigned>(i);
        if (i < count && m_monitor[i].Settings().m_bChecked != 0)
            m_services.loop.SetTimer(id, std::max(m_monitor[i].Settings().m_nTimeout, SERVICE_MIN_INTERVAL_MS));
        else
            m_services.loop.KillTimer(id);
    }
    m_nTimedMailboxes = count;
}

void CService::OnTimer(unsigned id)
{
    if (id >= m_monitor.Count())
        return;
    m_monitor.RetryLockedPasswords();
    if (m_monitor.IsCheckGateOpen(id))
        m_monitor.RunCheck(id);
}

void CService::LogErrors(const MonitorState& state)
{
    std::map<unsigned, std::string> errors;
    for (const MailboxShown& box : state) {
        errors[box.id] = box.error;
        const auto was = m_errors.find(box.id);
        const std::string before = was == m_errors.end() ? std::string() : was->second;
        if (box.error == before)
            continue;
        const std::string lead = OneLine(box.name) + ": ";
        m_services.log(lead + OneLine(box.error.empty() ? Text(TXT_SERVICE_ERROR_OVER) : box.error));
    }
    m_errors = std::move(errors);
}

void CService::ReportJournalFailure(const CJournal::OpenFailure& failure)
{
    if (failure)
        m_services.log(OneLine(FileErrorMessage(m_settings.m_strLogFile, *failure)));
}

}  // namespace shell_service
