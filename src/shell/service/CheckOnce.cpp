/*
 * Sets up a monitor that reports to nobody, starts a check for each mailbox that can be checked,
 * and prints the results. The settings are changed only in local copies, and those go to the
 * monitor, which is used just to list the mailboxes and make their checks. Each check runs on a
 * thread of its own and hands its result back through a future. The calling thread collects the
 * futures in list order, so print is called from that thread alone.
 */
#include "shell/service/CheckOnce.h"

#include <future>
#include <optional>
#include <vector>

#include "app/CheckFailureWording.h"
#include "app/MailboxMonitor.h"
#include "base/Format.h"
#include "shell/service/ExitCodes.h"
#include "shell/service/ReportLine.h"
#include "shell/service/ServiceDesktop.h"
#include "text/Texts.h"

namespace shell_service {

namespace {

// The monitor here only lists the mailboxes and makes their checks: nothing is shown.
class Unheard final : public MonitorListener {
public:
    void ShowState(const MonitorState&) override {}
    void UpdateState(const MonitorState&) override {}
    void TellNewMail(const MonitorState&, std::size_t, const CheckResult&) override {}
    void TellError(const MonitorState&, std::size_t) override {}
    void ErrorOver(unsigned) override {}
    void MailSeen() override {}
    void TellSetUp() override {}
};

// What the check of a mailbox found, as a line after its name.
std::string Found(const CheckResult& result, const std::string& server, const std::string& name)
{
    switch (result.outcome) {
    case CheckOutcome::NotConnected:
    case CheckOutcome::NotLoggedIn:
    case CheckOutcome::NotTracked:
        return OneLine(name) + ": " + OneLine(StrFormat(Text(CheckFailureWording(result)).c_str(), server.c_str())) +
               (result.failure.empty() ? "" : ": " + OneLine(result.failure));
    default:
        return StrFormat(CountedText(TXT_CHECK_LOGGED_IN, result.count).c_str(), OneLine(name).c_str(), result.count);
    }
}

}  // namespace

int CheckEveryMailboxOnce(CSettingsStore& store, const CheckServices& services, platform::Clock& clock,
                          platform::Files& files, const std::string& profilePath,
                          const std::function<void(const std::string& line)>& print)
{
    // Told by the count alone, and forwarding off: no check here leaves a trace.
    MailSettings settings = store.Read();
    settings.m_bForward = settings.m_bPager = settings.m_bNotifySenders = 0;
    // The first mailbox's settings lie in the main settings and the others' in a list of their
    // own, so the flag is cleared in both places.
    settings.m_bUidl = 0;
    std::vector<MailboxSettings> further = store.ReadMailboxes();
    for (MailboxSettings& box : further)
        box.m_bUidl = 0;

    // A copy without file access goes to the monitor, and the caller's services stay as they are.
    CheckServices quiet = services;
    quiet.files = nullptr;
    ServiceDesktop desktop;
    Unheard unheard;
    // The last service drops each call it is given: no loop runs here that could carry one out.
    CMailboxMonitor monitor(settings,
                            MonitorServices{quiet, std::make_shared<CJournal>(clock, files), desktop, store,
                                            [](std::function<void()>) {}},
                            unheard);
    monitor.WatchMailboxes(std::move(further));

    // Holds either a text known at once or a running check; an empty check means that said is to
    // be printed.
    struct Line {
        std::size_t mailbox;
        std::string said;  // what is known without a check
        std::optional<std::future<CheckResult>> check;
    };
    // Declared after the monitor and so destroyed before it: if print throws, the futures'
    // destructors wait for the running checks while the monitor still exists.
    std::vector<Line> lines;
    for (std::size_t i = 0; i < monitor.Count(); ++i) {
        const Mailbox& box = monitor[i];
        // A mailbox switched off or without a server gets no line, not even a failed one; when all
        // are like that, lines stays empty and the exit code is EXIT_NO_MAILBOX.
        if (box.Settings().m_bChecked == 0 || box.Settings().m_strServer.empty())
            continue;
        Line line{i, "", std::nullopt};
        if (box.passwordLocked)
            line.said = OneLine(box.Name()) + ": " + Text(TXT_ERROR_PASSWORD_LOCKED);
        else if (!monitor.CanCheck(i))
            line.said = StrFormat(Text(TXT_CHECK_INCOMPLETE).c_str(), OneLine(box.Name()).c_str());
        else
            line.check = std::async(std::launch::async, [check = monitor.NewCheck(i)]() mutable { return check.Run(nullptr); });
        lines.push_back(std::move(line));
    }
    if (lines.empty()) {
        print(StrFormat(Text(TXT_SERVICE_NO_MAILBOX).c_str(), profilePath.c_str()));
        print(Text(TXT_SERVICE_NO_MAILBOX_HINT));
        return EXIT_NO_MAILBOX;
    }

    bool allLoggedIn = true;
    for (Line& line : lines) {
        if (!line.check) {
            allLoggedIn = false;
            print(line.said);
            continue;
        }
        // Waits for this check even if later ones are done: with checks of 5 and 1 seconds, both
        // lines come after about 5 seconds, the slower first.
        const CheckResult result = line.check->get();
        // Relies on the order of CheckOutcome: the outcomes that count as logged in start at
        // Empty.
        allLoggedIn = allLoggedIn && result.outcome >= CheckOutcome::Empty;
        const MailboxSettings& box = monitor[line.mailbox].Settings();
        print(Found(result, box.m_strServer, monitor[line.mailbox].Name()));
    }
    return allLoggedIn ? EXIT_DONE : EXIT_FAILED;
}

}  // namespace shell_service
