// The fault soak: check after check of a real Dovecot mailbox, forwarding on (pager and
// forward branches), headless, through fault-injecting proxies in front of Dovecot and
// Postfix. After every check it asserts that the check ended (no crash, m_bBusy clear,
// within its time bound), that the journal grew by well-formed blocks that say what the
// check did, and that the count and tray moved only as they may; a check that no fault
// struck must have reported every message due sent on both branches, and must have met
// no time-out (a wait that runs out with no fault behind it is a fault of the program).
// At the end the mailbox must hold exactly the files the soak put there, every copy
// Postfix delivered must be a correct copy of a message the journal named for its check
// and branch (whole, or empty where its retrieval failed), every message the check
// reported sent must have arrived, and no descriptor may be left open.
//
//   quillbox_soak [--checks N] [--seed S] [--mode both|count|uidl] [--timeout-ms T] [--slack-ms M]
//                 [--no-flip-stat] [--late] [--verbose]
//
// Two modes, in turns of 50 checks by default (--mode both), or one of them alone:
//
// By the count ("uidl" off) the mailbox stays as it is, and each check is given a last
// count by chance: the messages above it are due.
//
// By unique ids ("uidl" on) the mailbox changes before each check as mail elsewhere does:
// letters with texts of their own arrive, others are deleted, or as many arrive as go,
// which keeps the count; now and then the soak also sets a letter back to due in the
// seen store's file, as a program killed before its pass kept the mark leaves it. The
// soak works out from the mailbox, its own edits and the journal alone what the seen
// store must hold (SeenModel) and, after every check, reads the real store file, which
// must say exactly that. A check announces the letters it has not seen (deleted
// ones are no news), its pass sends each due letter's copies that the SMTP server has not
// accepted yet, and never a copy it has accepted; a check that no fault struck sends all
// of them. Copies are whole (a failed retrieval is not sent). A letter gets more than one
// copy on a branch only for a send whose outcome the program could not know (a failed
// reply, a pass stopped before its mark was kept, an entry set back), or after a listing
// that a lowered STAT count cut short had it forgotten. The run ends with a check that no fault may
// strike, after which no letter may be due.
//
// Delays stay below the sessions' time-out unless --late lets them run up to twice it:
// then about half of them bring a reply after its wait gave up, which must answer
// nothing later. Each costs a time-out, so the short run leaves it to the long one.
//
// Flips reach the POP3 greeting, the USER and PASS replies and the STAT reply (unless
// --no-flip-stat), by ids also the first bytes of the UIDL reply, never an id (a changed
// id is a new message). A STAT count that a flip inflates (the mailbox's size in octets
// read as its count) makes the forwarding pass try numbers beyond the mailbox, each
// retrieval refused, until three failed retrievals in a row end the pass; one that a flip
// lowers leaves the letters above it out of the UIDL listing, and they are forgotten.
//
// The summary goes out line by line, so that it is on disk even when the leak check of a
// sanitizer build ends the process after it.
//
// Reads the servers from the file ctest's fixtures write, or from the environment that
// scripts/servers.sh prints; exits 77 (a skip for ctest) where they cannot run or without
// root (the mailbox belongs to nobody).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CappedConnection.h"
#include "JournalBlocks.h"
#include "SeenModel.h"
#include "SoakMailbox.h"
#include "app/MainDlg.h"
#include "base/Format.h"
#include "check/SeenStore.h"
#include "fakes/FakeClock.h"
#include "fakes/FakeDesktop.h"
#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/FakeSockets.h"
#include "fakes/FakeToolkit.h"
#include "fakes/FakeWindowHost.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "servers/FaultProxy.h"
#include "servers/Maildir.h"
#include "servers/ServerVariables.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSkip = 77;
constexpr unsigned kNobody = 65534;
const std::string kPassword = "soak-pw-51";
const std::string kPagerId = "5550199";
const std::string kStamp = "01.03.2003 09:05:03 ";  // FakeClock's time
const std::string kServer = "127.0.0.1";
// Dovecot's greeting and its USER and PASS replies: the bytes in front of the STAT reply.
constexpr std::uint64_t kLoginReplyBytes = 41;
// The checks of one mode in a row when both take turns.
constexpr long kTurn = 50;

enum class Mode { Both, Count, Uidl };

struct Options {
    long checks = 300;
    std::uint64_t seed = 1;
    Mode mode = Mode::Both;
    int timeoutMs = 500;
    int slackMs = 2000;
    bool flipStat = true;
    bool late = false;
    bool verbose = false;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--checks" && hasValue)
            options.checks = std::atol(argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--mode" && hasValue) {
            const std::string mode = argv[++i];
            if (mode != "both" && mode != "count" && mode != "uidl")
                return false;
            options.mode = mode == "both" ? Mode::Both : mode == "count" ? Mode::Count : Mode::Uidl;
        } else if (arg == "--timeout-ms" && hasValue)
            options.timeoutMs = std::atoi(argv[++i]);
        else if (arg == "--slack-ms" && hasValue)
            options.slackMs = std::atoi(argv[++i]);
        else if (arg == "--flip-stat")
            options.flipStat = true;  // the default; kept for the scripts that ask for it
        else if (arg == "--no-flip-stat")
            options.flipStat = false;
        else if (arg == "--late")
            options.late = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else
            return false;
    }
    return options.checks > 0 && options.timeoutMs > 0;
}

// The journal from offset on: only its new part is read after each check, which keeps a
// long run's checks as quick as its first.
std::string ReadFrom(const std::string& path, std::size_t offset)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

std::string Message(const std::string& subject, const std::string& body)
{
    return "From: Sender <sender@mail.test>\r\nTo: soak@mail.test\r\nSubject: " + subject + "\r\n\r\n" + body;
}

// The soak's mailbox: short, stuffed dots, a medium text with many dotted lines, 8-bit
// text, and one of header lines only.
std::vector<std::string> Fixtures()
{
    std::string dotted, cyrillic;
    for (int i = 0; i < 600; ++i)
        dotted += (i % 3 == 0 ? "." : i % 3 == 1 ? ".." + std::to_string(i) : "line " + std::to_string(i) + " of a text") +
                  std::string("\r\n");
    for (int i = 0; i < 20; ++i)
        cyrillic += "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0 \xb9" + std::to_string(i) + "\r\n";
    return {Message("short", "A short message.\r\n"),
            Message("dots", ".\r\n..\r\n.leading dot\r\n...three\r\nmiddle . dot\r\n.\r\n"),
            Message("dotted", dotted),
            Message("cp1251", cyrillic),
            "From: Sender <sender@mail.test>\r\nTo: soak@mail.test\r\nSubject: headers only\r\n"};
}

// What one check did, as far as the copies it sent are concerned.
struct CheckRecord {
    bool byIds = false;                   // counting by unique ids
    bool faulted = false;                 // a fault struck one of its connections
    std::vector<int> box;                 // the letters in the mailbox, message n at n - 1
    std::string journal;                  // what the check wrote, for a failure's report
    std::multiset<int> paged, forwarded;  // the numbers reported sent, not yet arrived
    std::set<int> named[2];               // by branch: the numbers of its blocks, sent or failed
    // By branch (pager, forward): copies reported sent, copies arrived, blocks that tried
    // a send (a send that failed at its last reply may still have been delivered).
    int reported[2] = {0, 0};
    int arrived[2] = {0, 0};
    int attempts[2] = {0, 0};
};

// A fault plan as the soak shapes it check by check: none at all while quiet, and flips
// kept below a window that the mailbox decides (0: the mix's own).
struct PlanShape {
    std::atomic<bool> quiet{false};
    std::atomic<std::uint64_t> flipWindow{0};
};

FaultProxy::Plan Shaped(FaultProxy::Plan plan, const PlanShape& shape)
{
    return [plan = std::move(plan), &shape](std::uint64_t connection) {
        if (shape.quiet)
            return Fault{};
        Fault fault = plan(connection);
        const std::uint64_t window = shape.flipWindow;
        if (fault.kind == FaultKind::Flip && window != 0)
            fault.offset %= window;
        return fault;
    };
}

class Soak {
public:
    Soak(const Options& options, SoakMailbox& mailbox, const std::string& popHost, std::uint16_t popPort,
         const std::string& smtpHost, std::uint16_t smtpPort, const fs::path& smtpMaildirs)
        : m_options(options), m_mailbox(mailbox), m_smtpMaildirs(smtpMaildirs), m_random(options.seed),
          m_popProxy(popHost, popPort,
                     Shaped(FaultProxy::RandomPlan(options.seed * 2 + 1, PopMix(options.flipStat, MaxDelayMs(options))),
                            m_popShape)),
          m_smtpProxy(smtpHost, smtpPort,
                      Shaped(FaultProxy::RandomPlan(options.seed * 2 + 2, SmtpMix(MaxDelayMs(options))), m_smtpShape)),
          m_dlg(MainDlgServices{m_clock, m_desktop, m_sockets, m_profile, m_secrets, platform::SystemFiles(), m_toolkit,
                                CheckServices{[cap = options.timeoutMs] {
                                                  return std::make_unique<CappedConnection>(
                                                      platform::CreateTcpConnection(), cap);
                                              },
                                              platform::CreateTlsConnection},
                                true})
    {
        m_tag = std::to_string(::getpid());
    }

    bool Run(const std::string& user)
    {
        if (!m_popProxy.Listening() || !m_smtpProxy.Listening())
            return Fail("a proxy could not listen");
        m_dlg.Attach(m_window);
        m_dlg.Tray().Add(m_window);
        m_dlg.m_settings.m_strServer = kServer;
        m_dlg.m_settings.m_nPortPOP = m_popProxy.Port();
        m_dlg.m_settings.m_strUser = user;
        m_dlg.m_settings.m_strPass = kPassword;
        m_dlg.m_settings.m_strServerSmtp = kServer;
        m_dlg.m_settings.m_nPortSmtp = m_smtpProxy.Port();
        m_dlg.m_settings.m_bForward = 1;
        m_dlg.m_settings.m_bPager = 1;
        m_dlg.m_settings.m_strPagerId = kPagerId;
        m_dlg.m_hMailIcon = IDR_MAIL_ICON;
        m_dlg.m_settings.m_strLogFile = m_dir.File("quillbox.log");
        m_storeName = CSeenStore::MailboxName(kServer, m_dlg.m_settings.m_nPortPOP, user);
        m_storeFile = m_dir.File("state/quillbox/" + CSeenStore::FileName(m_storeName));
        const std::size_t descriptorsAtStart = OpenDescriptors();
        if (!m_dlg.OpenJournal(platform::JournalMode::Fresh))
            return Fail("the journal did not open");

        const auto started = std::chrono::steady_clock::now();
        for (long check = 0; check < m_options.checks; ++check) {
            if (!OneCheck(check, ByIds(check), true))
                return false;
            if (check % 50 == 49 && !CollectCopies(false))
                return false;
            if (m_options.verbose && check % 500 == 499)
                std::printf("soak: %ld checks\n", check + 1);
        }
        // Whatever the faults left due goes out at a check that none strikes.
        if (m_options.mode != Mode::Count) {
            m_popShape.quiet = m_smtpShape.quiet = true;
            if (!OneCheck(m_options.checks, true, false))
                return false;
            if (m_records.back().faulted)
                return Fail("a fault struck the last check, which none may strike");
            if (m_seen.Due() != 0)
                return Fail(std::to_string(m_seen.Due()) + " letters still due after a check that no fault struck");
        }
        const long checks = static_cast<long>(m_records.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        m_dlg.CloseJournal();
        if (!CollectCopies(true) || !CheckLetterCopies())
            return false;
        m_popProxy.WaitIdle(5000);
        m_smtpProxy.WaitIdle(5000);
        const std::size_t descriptorsAtEnd = OpenDescriptors();

        std::printf("soak: %ld checks in %.1f s (seed %llu, session time-out %d ms, delays up to %d ms), 0 crashes\n",
                    checks, seconds, static_cast<unsigned long long>(m_options.seed), m_options.timeoutMs,
                    MaxDelayMs(m_options));
        std::printf("soak: modes: %ld checks by the count, %ld by unique ids\n", checks - m_byIdsChecks, m_byIdsChecks);
        std::printf("soak: outcomes: %ld new mail, %ld unchanged or empty, %ld POP3 connect failed, %ld login failed, "
                    "%ld SMTP connect failed\n",
                    m_newMail, m_quiet, m_popConnectFailed, m_loginFailed, m_smtpConnectFailed);
        std::printf("soak: %ld checks read a count above the mailbox's messages\n", m_phantomCounts);
        std::printf("soak: journal: %ld blocks, all well-formed; longest check %ld ms, bound %ld ms at most\n",
                    m_blocks, m_longestMs, m_largestBoundMs);
        std::printf("soak: %ld checks that no fault struck, %ld of them with mail due, every message of it sent on "
                    "both branches\n",
                    m_unfaultedChecks, m_unfaultedWithMail);
        if (m_byIdsChecks > 0) {
            std::printf("soak: by ids: %ld letters arrived, %ld deleted elsewhere; %ld announced as new; %ld times "
                        "a letter's copies came to be all accepted (%ld after more than one check), %ld due ones "
                        "deleted or left out\n",
                        m_mailbox.Arrivals(), m_mailbox.Deletions(), m_announced, m_seen.Settlements(),
                        m_seen.Retried(), m_seen.ForgottenDue());
            std::printf("soak: by ids: %ld listings failed, %ld cut short by a lowered STAT count (%ld letters "
                        "left out and forgotten), %ld store entries set back between checks; the seen store read "
                        "back as it must be after every check\n",
                        m_untracked, m_shortListings, m_forgotten, m_rollBacks);
            std::printf("soak: by ids: %ld copies of letters, %ld of them extra, each after a send in doubt, a "
                        "set-back entry or, %ld of them, of a letter forgotten\n",
                        m_letterCopies, m_extraCopies, m_extraAfterLeftOut);
        }
        for (const FaultProxy* proxy : {&m_popProxy, &m_smtpProxy}) {
            std::printf("soak: %s proxy: %llu connections, faults injected:", proxy == &m_popProxy ? "POP3" : "SMTP",
                        static_cast<unsigned long long>(proxy->Connections()));
            for (int kind = 1; kind < kFaultKinds; ++kind)
                std::printf(" %s %llu", FaultKindName(static_cast<FaultKind>(kind)),
                            static_cast<unsigned long long>(proxy->Injected(static_cast<FaultKind>(kind))));
            std::printf(" (untouched %llu)\n", static_cast<unsigned long long>(proxy->Injected(FaultKind::None)));
        }
        std::printf("soak: copies: %ld reported sent, %ld delivered (%ld whole, %ld empty), all correct\n",
                    m_reportedSent, m_delivered, m_whole, m_delivered - m_whole);
        std::printf("soak: descriptors: %zu at start, %zu at end\n", descriptorsAtStart, descriptorsAtEnd);
        if (descriptorsAtEnd != descriptorsAtStart)
            return Fail("descriptors grew from " + std::to_string(descriptorsAtStart) + " to " +
                        std::to_string(descriptorsAtEnd));
        return true;
    }

private:
    static int MaxDelayMs(const Options& options)
    {
        return options.late ? 2 * options.timeoutMs : FaultProxy::Mix().maxDelayMs;
    }
    static FaultProxy::Mix PopMix(bool flipStat, int maxDelayMs)
    {
        FaultProxy::Mix mix;
        mix.maxDelayMs = maxDelayMs;
        mix.nearToServer = 64;   // USER, PASS, STAT, LIST and RETR are short
        mix.farToServer = 160;
        mix.nearToClient = 600;  // greeting, replies and the first texts
        mix.farToClient = 24000;
        // The login replies, and the STAT reply's 9 to 15 bytes after them: never a text.
        mix.flipWindow = flipStat ? 56 : kLoginReplyBytes;
        return mix;
    }
    static FaultProxy::Mix SmtpMix(int maxDelayMs)
    {
        FaultProxy::Mix mix;
        mix.maxDelayMs = maxDelayMs;
        mix.nearToServer = 400;
        mix.farToServer = 12000;
        mix.nearToClient = 300;
        mix.farToClient = 1200;
        mix.flipWindow = 1200;   // the server sends only replies
        return mix;
    }

    bool ByIds(long check) const
    {
        return m_options.mode == Mode::Uidl || (m_options.mode == Mode::Both && (check / kTurn) % 2 == 1);
    }

    // Counting by ids, the bytes flips may reach: the login and STAT replies and the "+OK"
    // of the UIDL reply, never an id.
    std::uint64_t UidlFlipWindow() const
    {
        if (!m_options.flipStat)
            return kLoginReplyBytes;
        const std::string stat = "+OK " + std::to_string(m_mailbox.Serials().size()) + " " +
                                 std::to_string(m_mailbox.Octets()) + "\r\n";
        return kLoginReplyBytes + stat.size() + 3;
    }

    bool Fail(const std::string& why)
    {
        std::fprintf(stderr, "soak: FAILED: %s\n", why.c_str());
        return false;
    }

    std::string Address(const char* branch, long check) const
    {
        return std::string(branch) + std::to_string(check) + "-" + m_tag + "@mail.test";
    }

    // The time a check may take: each wait of either session ends within the time-out,
    // so the bound is the time-out times the waits a check can make (connect, greeting,
    // three login replies, by ids the UIDL reply and its listing; per new message LIST and
    // two retrievals of two waits each; on the SMTP side connect, greeting, HELO and, per
    // message and branch, four replies), plus the slack for the work itself.
    long BoundMs(int newMessages, bool byIds) const
    {
        const long popWaits = 5 + (byIds ? 2 : 0) + 5L * newMessages;
        const long smtpWaits = 3 + 8L * newMessages;
        return m_options.timeoutMs * (popWaits + smtpWaits) + m_options.slackMs;
    }

    // One check; by ids after the mailbox changed as mail elsewhere does (when stir).
    bool OneCheck(long check, bool byIds, bool stir)
    {
        const std::string where = "check " + std::to_string(check) + ": ";
        CheckRecord record;
        record.byIds = byIds;
        std::string change;
        if (byIds && stir && !m_mailbox.Stir(m_random, change))
            return Fail(where + "a letter could not be written into the mailbox");
        if (byIds && stir && !RollBackStore(where, change))
            return false;
        m_popShape.flipWindow = byIds ? UidlFlipWindow() : 0;
        record.box = m_mailbox.Serials();
        const int messages = static_cast<int>(record.box.size());
        // By the count, half the checks find nothing new; the others find one or more new
        // messages. By ids the count is the program's own.
        int last = m_dlg.m_nLastCount;
        if (!byIds) {
            last = (m_random() % 2 == 0) ? messages : static_cast<int>(m_random() % std::max(messages, 1));
            m_dlg.m_nLastCount = last;
        }
        m_dlg.m_settings.m_bUidl = byIds ? 1 : 0;
        m_dlg.m_settings.m_strPagerAddress = Address("p", check);
        m_dlg.m_settings.m_strForwardAddress = Address("f", check);
        const std::size_t trayBefore = m_window.trayCalls.size();

        const auto begin = std::chrono::steady_clock::now();
        m_dlg.RunCheck();
        const long tookMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count());

        if (m_dlg.m_bBusy != 0)
            return Fail(where + "m_bBusy is still set");
        // The count the check read decides how many messages it forwards by the count.
        // Beyond the mailbox's messages (a count a flip inflated) retrievals fail, and
        // three failed retrievals, over two messages at most, end the pass. By ids, at
        // most every letter is due.
        const long due = byIds ? messages
                               : std::min<long>(std::max(m_dlg.m_nLastCount - last, 0), std::max(messages - last, 0) + 2);
        const long bound = BoundMs(static_cast<int>(due), byIds);
        if (!byIds && m_dlg.m_nLastCount > messages)
            ++m_phantomCounts;  // by ids, counted once the journal shows the count was read
        m_longestMs = std::max(m_longestMs, tookMs);
        m_largestBoundMs = std::max(m_largestBoundMs, bound);
        if (tookMs > bound)
            return Fail(where + "took " + std::to_string(tookMs) + " ms, more than its bound of " +
                        std::to_string(bound) + " ms");

        // The journal's new lines, read the way the viewer reads them.
        m_dlg.CloseJournal();
        const std::string added = ReadFrom(m_dlg.m_settings.m_strLogFile, m_journalSize);
        m_journalSize += added.size();
        if (!m_dlg.OpenJournal(platform::JournalMode::Append))
            return Fail(where + "the journal did not reopen");

        m_popProxy.WaitIdle(3000);
        m_smtpProxy.WaitIdle(3000);
        const bool popStruck = !m_popProxy.TakeStruck().empty();
        const bool smtpStruck = !m_smtpProxy.TakeStruck().empty();
        record.faulted = popStruck || smtpStruck;
        // A wait that ran out with no fault behind it: the servers answer well within the
        // time-out, so the program waited for what never comes (a second reply, say).
        const std::string number = std::to_string(platform::TimedOutErrorNumber());
        if (!record.faulted && (added.find("WinSock error #" + number) != std::string::npos ||
                                added.find("connect() failed with error " + number) != std::string::npos ||
                                added.find(" in time: ") != std::string::npos))
            return Fail(where + "a time-out that no fault caused" + "\n" + added.substr(0, 2000));
        record.journal = (change.empty() ? "" : "(before it, the mailbox changed:" + change + ")\n") +
                         added.substr(0, 4000);
        m_unfaultedChecks += record.faulted ? 0 : 1;
        m_byIdsChecks += byIds ? 1 : 0;
        if (!CheckJournal(where, added, last, trayBefore, record))
            return false;
        // The store is the program's word on what it sent: after every check (one by the
        // count leaves it alone) the file says what the mailbox and the journal say.
        if (m_seen.Made() || byIds) {
            const bool present = fs::exists(m_storeFile);
            if (present != m_seen.Made())
                return Fail(where + (present ? "a seen store before any check by ids read the listing"
                                             : "no seen store after a check by ids read the listing") +
                            "\n" + record.journal);
            const std::string differences = present ? m_seen.Differences(ReadFileBytes(m_storeFile), m_storeName) : "";
            if (!differences.empty())
                return Fail(where + "the seen store is not what the mailbox and the journal say: " + differences +
                            "\n" + record.journal + "\nthe store:\n" + ReadFileBytes(m_storeFile).substr(0, 2000));
        }
        m_records.push_back(record);
        return true;
    }

    // Now and then before a check by ids, the seen store as a program killed in its pass
    // leaves it: a settled letter due again, with one of its copies or none accepted. The
    // pass must send exactly the copies the store lacks, and the one it lacks on each
    // branch may arrive once more.
    bool RollBackStore(const std::string& where, std::string& change)
    {
        const std::vector<int> settled = m_seen.SettledLetters();
        if (settled.empty() || m_random() % 8 != 0)
            return true;
        CSeenStore store;
        std::string problem;
        if (!store.FromText(ReadFileBytes(m_storeFile), m_storeName, problem))
            return Fail(where + "the seen store cannot be read: " + problem);
        const int serial = settled[m_random() % settled.size()];
        const int kind = static_cast<int>(m_random() % 3);
        const bool sent[2] = {kind == 1, kind == 2};
        SeenMessage& entry = std::next(store.messages.begin(), static_cast<std::ptrdiff_t>(m_seen.PlaceOf(serial)))->second;
        entry.due = true;
        entry.pagerSent = sent[0];
        entry.forwardSent = sent[1];
        std::string failure;
        if (!platform::SystemFiles().ReplaceStateFile(CSeenStore::FileName(m_storeName), store.ToText(m_storeName),
                                                      failure))
            return Fail(where + "the seen store could not be written: " + failure);
        m_seen.RollBack(serial, sent);
        for (int branch = 0; branch < 2; ++branch)
            m_rolledBack[branch][serial] += sent[branch] ? 0 : 1;
        ++m_rollBacks;
        change += std::string(" (letter ") + std::to_string(serial) + " set back to d" + (sent[0] ? "p" : "-") +
                  (sent[1] ? "f" : "-") + " in the seen store)";
        return true;
    }

    // What the journal says of one check must be what the check may have done.
    bool CheckJournal(const std::string& where, const std::string& added, int last, std::size_t trayBefore,
                      CheckRecord& record)
    {
        std::vector<JournalBlock> blocks;
        std::string why;
        auto carriesError = [](const std::string& headline) {
            return headline.rfind("Unable ", 0) == 0 || headline.rfind("Command Retr ", 0) == 0 ||
                   headline.rfind("Forward message #", 0) == 0 || headline.rfind("Forwarding is stopped ", 0) == 0;
        };
        if (!ReadJournalBlocks(added, kStamp, carriesError, blocks, why))
            return Fail(where + "journal: " + why + "\n" + added.substr(0, 2000));
        if (added.find(kPassword) != std::string::npos)
            return Fail(where + "the password is in the journal");
        m_blocks += static_cast<long>(blocks.size());
        const std::string show = "\n" + record.journal;
        const std::string popPort = std::to_string(m_popProxy.Port());
        const int count = m_dlg.m_nLastCount;
        const bool byIds = record.byIds;

        std::size_t b = 0;  // the block read next
        if (!blocks.empty()) {
            const std::vector<std::string> first = blocks[0].Headlines();
            if (first[0] == "Unable connect to POP-server " + kServer + " on port " + popPort ||
                first[0] == "Unable login to POP-server as " + m_dlg.m_settings.m_strUser) {
                (first[0][7] == 'c' ? m_popConnectFailed : m_loginFailed)++;
                if (blocks.size() != 1 || first.size() != 1 || blocks[0].DetailLines() < 1)
                    return Fail(where + "a failed connect or login is one block of a headline and its error" + show);
                if (count != last)
                    return Fail(where + "a failed check changed the count");
                // The tray shows the error state at most, over the mail state it leaves as it was.
                for (std::size_t i = trayBefore; i < m_window.trayCalls.size(); ++i) {
                    const FakeWindowHost::TrayCall& call = m_window.trayCalls[i];
                    if (call.kind == FakeWindowHost::TrayCall::Show && call.icon.state != ui::TrayState::Error)
                        return Fail(where + "a failed check changed the tray's mail state");
                }
                return true;
            }
            // By ids, a listing that a fault cut off leaves everything as it was.
            if (byIds && first[0] == "Unable to list the unique ids of the messages on POP-server " + kServer) {
                if (blocks.size() != 1 || first.size() != 1 || blocks[0].DetailLines() < 1)
                    return Fail(where + "a failed listing is one block of a headline and its error" + show);
                if (!record.faulted)
                    return Fail(where + "the listing failed though no fault struck" + show);
                ++m_untracked;
                return true;
            }
            // A STAT count that a flip lowered leaves the listing's lines above it out.
            if (byIds && first[0] == "The UIDL listing of POP-server " + kServer + " is faulty") {
                if (!record.faulted || count >= static_cast<int>(record.box.size()))
                    return Fail(where + "a faulty listing, yet no fault lowered the count" + show);
                ++m_shortListings;
                b = 1;
            }
        }

        // The listing has a line for every letter: one left out unsaid would be forgotten.
        if (byIds && b == 0 && count < static_cast<int>(record.box.size()))
            return Fail(where + "the count " + std::to_string(count) + " is below the mailbox's " +
                        std::to_string(record.box.size()) + " letters, and no block says the listing is faulty" + show);
        // What the check is to announce and send.
        bool announces = false;
        int arrived = 0;
        std::vector<DueLetter> due;
        if (byIds) {
            SeenModel::Tracked tracked = m_seen.Track(record.box, static_cast<std::size_t>(std::max(count, 0)));
            arrived = tracked.arrived;
            announces = arrived > 0;
            m_phantomCounts += count > static_cast<int>(record.box.size()) ? 1 : 0;
            for (const int serial : tracked.leftOut)
                ++m_leftOut[serial];
            m_forgotten += static_cast<long>(tracked.leftOut.size());
            due = std::move(tracked.due);
        } else {
            announces = count != last && count != 0;
            arrived = count - last;
            due = DueMessages(last, count);
        }
        // The pass runs (one SMTP connection) on new mail by the count, on letters due by ids.
        const bool passRuns = byIds ? !due.empty() : announces;

        if (b == blocks.size()) {
            // Nothing to report: the count was read and is unchanged or the box is empty,
            // or by ids nothing arrived and nothing is due.
            ++m_quiet;
            if (announces || passRuns)
                return Fail(where + "the journal says nothing, though " + std::to_string(arrived) + " arrived and " +
                            std::to_string(due.size()) + " are due" + show);
            return true;
        }
        if (announces) {
            const std::string newMail = StoredText("Получена новая почта (") + std::to_string(arrived) + ")";
            const std::vector<std::string> headlines = blocks[b].Headlines();
            if (headlines[0] != newMail || headlines.size() != 1 || blocks[b].DetailLines() != 0)
                return Fail(where + "the block is not \"" + newMail + "\"" + show);
            ++b;
            ++m_newMail;
            m_announced += byIds ? arrived : 0;
            // Once with the mail state; a pass that failed shows the error state besides.
            std::size_t mailStates = 0;
            for (std::size_t i = trayBefore; i < m_window.trayCalls.size(); ++i)
                mailStates += m_window.trayCalls[i].kind == FakeWindowHost::TrayCall::Show &&
                              m_window.trayCalls[i].icon.state != ui::TrayState::Error;
            if (mailStates != 1)
                return Fail(where + "new mail updates the tray's mail state once");
        }
        if (b < blocks.size() && !passRuns)
            return Fail(where + "a block where no new mail is announced and nothing is due" + show);
        if (b < blocks.size() && blocks[b].Headlines()[0].rfind("Unable connect to SMTP-server " + kServer, 0) == 0) {
            ++m_smtpConnectFailed;
            if (blocks.size() != b + 1 || blocks[b].DetailLines() < 1)
                return Fail(where + "a failed SMTP connect is one block of a headline and its error" + show);
            if (!record.faulted)
                return Fail(where + "no SMTP connection though no fault struck" + show);
            return true;
        }
        return CheckPass(where, blocks, b, due, record);
    }

    // The pass's blocks from b on: for each message due in number order, one block per
    // branch it still needs, the pager's first.
    bool CheckPass(const std::string& where, const std::vector<JournalBlock>& blocks, std::size_t b,
                   const std::vector<DueLetter>& due, CheckRecord& record)
    {
        const std::string show = "\n" + record.journal;
        const std::string pager = m_dlg.m_settings.m_strPagerAddress, forward = m_dlg.m_settings.m_strForwardAddress;
        const bool byIds = record.byIds;
        std::map<int, const DueLetter*> dueByNumber;
        for (const DueLetter& letter : due)
            dueByNumber[letter.number] = &letter;
        int previous = 0;
        int blocksOfPrevious = 0;
        int beyondTheMailbox = 0;
        int stoppedAt = 0;
        std::vector<std::pair<int, int>> accepted, inDoubt;  // (number, branch)
        for (; b < blocks.size(); ++b) {
            const std::vector<std::string> headlines = blocks[b].Headlines();
            const std::string& result = headlines.back();
            int n = 0;
            char tail[512] = "";
            if (std::sscanf(result.c_str(), "Forwarding is stopped at message %d%511s", &n, tail) == 1 &&
                result == StrFormat("Forwarding is stopped at message %d", n)) {
                // The pass's last word: the POP3 connection gone, or retrievals failing.
                if (b + 1 != blocks.size() || headlines.size() != 1 || blocks[b].DetailLines() != 1 ||
                    n < previous || dueByNumber.count(n) == 0)
                    return Fail(where + "a stopped pass that is not its last block, or out of range" + show);
                if (!record.faulted)
                    return Fail(where + "the pass stopped though no fault struck" + show);
                stoppedAt = n;
                break;
            }
            // By ids a failed retrieval is not sent: its block ends with the failure.
            const bool retrievalOnly = byIds && headlines.size() == 1 &&
                                       std::sscanf(result.c_str(), "Command Retr %d is failed%511s", &n, tail) == 1 &&
                                       result == StrFormat("Command Retr %d is failed", n);
            bool sent = false;
            if (retrievalOnly) {
            } else if (std::sscanf(result.c_str(), "Forward message #%d is failed%511s", &n, tail) == 1) {
            } else if (std::sscanf(result.c_str(), "Message %d is sended to %511s", &n, tail) == 2 &&
                       result == StrFormat("Message %d is sended to %s with Subject:%s", n, pager.c_str(), kPagerId.c_str())) {
                sent = true;
            } else if (std::sscanf(result.c_str(), "Message %d is forwarded to %511s", &n, tail) == 2 &&
                       result == StrFormat("Message %d is forwarded to %s", n, forward.c_str())) {
                sent = true;
            } else {
                return Fail(where + "an unknown journal line \"" + result + "\"" + show);
            }
            if (headlines.size() == 2 && (byIds || headlines[0] != StrFormat("Command Retr %d is failed", n)))
                return Fail(where + "a branch block with \"" + headlines[0] + "\"" +
                            (byIds ? " (by ids a failed retrieval is not sent)" : "") + show);
            if (headlines.size() > 2)
                return Fail(where + "a branch block with " + std::to_string(headlines.size()) + " headlines" + show);
            const std::size_t failures = headlines.size() - (sent ? 1 : 0);
            if ((failures == 0) != (blocks[b].DetailLines() == 0))
                return Fail(where + "a branch block's error lines do not match its headlines" + show);
            const auto letter = dueByNumber.find(n);
            if (letter == dueByNumber.end() || n < previous)
                return Fail(where + "message " + std::to_string(n) + " out of order, or not due" + show);
            blocksOfPrevious = n == previous ? blocksOfPrevious + 1 : 1;
            // The branches the message still needs, in order; a copy the SMTP server has
            // accepted is never sent again.
            std::vector<int> branches;
            for (int branch = 0; branch < 2; ++branch)
                if (letter->second->needs[branch])
                    branches.push_back(branch);
            if (blocksOfPrevious > static_cast<int>(branches.size()))
                return Fail(where + "message " + std::to_string(n) + " has more blocks than branches still to send (" +
                            std::to_string(branches.size()) + ")" + show);
            const int branch = branches[static_cast<std::size_t>(blocksOfPrevious - 1)];
            if (sent && (result.find(" is sended to ") != std::string::npos) != (branch == 0))
                return Fail(where + "message " + std::to_string(n) + ": a block of the " +
                            (branch == 0 ? "pager" : "forward") + " branch says \"" + result + "\"" + show);
            if (sent)
                (branch == 0 ? record.paged : record.forwarded).insert(n);
            if (!retrievalOnly)
                record.attempts[branch]++;
            record.named[branch].insert(n);
            if (sent)
                accepted.emplace_back(n, branch);
            else if (!retrievalOnly)
                inDoubt.emplace_back(n, branch);  // a reply lost may hide a copy delivered
            previous = n;
            // A number beyond the mailbox cannot be retrieved: no flood of empty copies.
            if (n > static_cast<int>(record.box.size()) && ++beyondTheMailbox > 3)
                return Fail(where + "more than three blocks for messages beyond the mailbox" + show);
        }
        record.reported[0] = static_cast<int>(record.paged.size());
        record.reported[1] = static_cast<int>(record.forwarded.size());
        m_reportedSent += record.reported[0] + record.reported[1];
        // Without a fault, every message due went out on each branch it needed, once.
        if (!record.faulted) {
            std::multiset<int> expected[2];
            for (const DueLetter& letter : due)
                for (int branch = 0; branch < 2; ++branch)
                    if (letter.needs[branch])
                        expected[branch].insert(letter.number);
            if (record.paged != expected[0] || record.forwarded != expected[1])
                return Fail(where + "no fault struck, yet not every message due (" + std::to_string(due.size()) +
                            ") is reported sent on each branch it needs" + show);
            m_unfaultedWithMail += due.empty() ? 0 : 1;
        }
        if (byIds) {
            // The pass keeps a letter's marks once both its branches had their turn: a pass
            // stopped at a letter leaves its accepted copy in doubt, to be sent again.
            for (const auto& [n, branch] : accepted) {
                const int serial = record.box[static_cast<std::size_t>(n - 1)];
                if (n == stoppedAt)
                    ++m_inDoubt[branch][serial];
                else
                    m_seen.Accepted(serial, branch);
            }
            for (const auto& [n, branch] : inDoubt)
                ++m_inDoubt[branch][record.box[static_cast<std::size_t>(n - 1)]];
        }
        return true;
    }

    // The messages a check that read count after last must forward by the count, in
    // order: those above the last count.
    static std::vector<DueLetter> DueMessages(int last, int count)
    {
        std::vector<DueLetter> due;
        for (long long n = static_cast<long long>(last) + 1; n <= count && due.size() < 64; ++n) {
            DueLetter letter;
            letter.number = static_cast<int>(n);
            due.push_back(letter);
        }
        return due;
    }

    // Reads what Postfix delivered for this soak, checks every copy and removes it. At the
    // end, waits until every copy reported sent has arrived (at most a minute).
    bool CollectCopies(bool final)
    {
        const fs::path folder = m_smtpMaildirs / "catchall" / "Maildir" / "new";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(final ? 60 : 0);
        for (;;) {
            if (fs::exists(folder)) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    const std::string file = ReadFileBytes(entry.path().string());
                    std::string recipient;
                    const std::string content = WithoutTraceHeaders(file, &recipient);
                    const std::string suffix = "-" + m_tag + "@mail.test";
                    if (recipient.size() <= suffix.size() ||
                        recipient.compare(recipient.size() - suffix.size(), suffix.size(), suffix) != 0)
                        continue;  // another test's
                    const bool correct = CheckCopy(recipient.substr(0, recipient.size() - suffix.size()), content);
                    if (const char* keep = std::getenv("QUILLBOX_SOAK_KEEP"))
                        fs::copy_file(entry.path(), fs::path(keep) / recipient.substr(0, recipient.find('-')).append("-").append(entry.path().filename().string()));
                    fs::remove(entry.path());
                    if (!correct)
                        return false;
                }
            }
            if (!final || Missing().empty())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return Fail("copies reported sent never arrived: " + Missing());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    bool CheckCopy(const std::string& who, const std::string& content)
    {
        const bool pager = who[0] == 'p';
        const long check = std::atol(who.c_str() + 1);
        if ((who[0] != 'p' && who[0] != 'f') || check < 0 || check >= static_cast<long>(m_records.size()))
            return Fail("a copy for an address no check used: " + who);
        CheckRecord& record = m_records[static_cast<std::size_t>(check)];
        std::string text = content;
        const std::string prefix = "Subject:" + kPagerId + "\n";
        if (pager) {
            if (text.compare(0, prefix.size(), prefix) != 0)
                return Fail("a pager copy without its subject line: " + text.substr(0, 200));
            text = text.substr(prefix.size());
        }
        // The end of data adds one line end: whole copies are the message and an empty line.
        if (text.empty() || text.back() != '\n')
            return Fail("a copy without the line end the end of data adds: " + text.substr(0, 200));
        text.pop_back();
        // Postfix puts an empty line in front of the first line that is no header line,
        // as a cut inside the header leaves it: take it out again.
        std::vector<std::string> readings{text};
        const std::size_t inserted = text.find("\n\n");
        if (text.rfind("\n", 0) == 0)
            readings.push_back(text.substr(1));
        else if (inserted != std::string::npos)
            readings.push_back(text.substr(0, inserted) + text.substr(inserted + 1));
        int whole = -1;
        std::set<int> prefixOf;  // the messages (by number) whose text the copy begins
        for (std::size_t i = 0; i < record.box.size(); ++i) {
            const std::string expected = LineFeeds(m_mailbox.Text(record.box[i]));
            const int number = static_cast<int>(i) + 1;
            if (text == expected)
                whole = number;
            for (std::string start : readings) {
                if (!start.empty() && start.back() == '\r')
                    start.pop_back();  // cut between CR and LF
                if (expected.compare(0, start.size(), start) == 0)
                    prefixOf.insert(number);
            }
        }
        const std::string journal = "\njournal of the check:\n" + record.journal;
        // The copy is of a message the journal named for this check and branch, and of no
        // other: a text must never go out under another message's block.
        // An empty copy (a retrieval that failed sends nothing of the text) is a prefix of
        // every message, one beyond the mailbox too.
        const int branch = pager ? 0 : 1;
        bool named = text.empty() && !record.named[branch].empty();
        for (const int number : prefixOf)
            named = named || record.named[branch].count(number) > 0;
        if (!named)
            return Fail("check " + std::to_string(check) + ": a copy that is not the text of a message its journal named:\n" +
                        text.substr(0, 400) + journal);
        if (!record.faulted && whole < 0)
            return Fail("check " + std::to_string(check) + ": a copy cut short though no fault struck:\n" +
                        text.substr(0, 400) + journal);
        // A text cut short is a failed retrieval, which sends nothing of it: what arrives
        // is whole or empty (Postfix delivers nothing of a mail whose data was cut). By
        // ids nothing of a failed retrieval is sent: what arrives is whole.
        if (whole < 0 && (!text.empty() || record.byIds))
            return Fail("check " + std::to_string(check) + ": a copy cut short" +
                        (text.empty() ? " (empty, though by ids a failed retrieval is not sent)" : "") + ":\n" +
                        text.substr(0, 400) + journal);
        // A check that no fault struck sends whole copies of exactly the messages it
        // reports; after a fault, copies may be empty, and a send reported failed may
        // have arrived all the same, but never more copies than sends.
        std::multiset<int>& reported = pager ? record.paged : record.forwarded;
        if (!record.faulted) {
            if (reported.count(whole) == 0)
                return Fail("check " + std::to_string(check) + ": a copy of message " + std::to_string(whole) +
                            " arrived that was not reported sent" + journal);
            reported.erase(reported.find(whole));
        }
        if (++record.arrived[branch] > record.attempts[branch])
            return Fail("check " + std::to_string(check) + ": more copies than sends" + journal);
        ++m_delivered;
        m_whole += whole > 0 ? 1 : 0;
        if (record.byIds) {
            m_copiesOf[branch][record.box[static_cast<std::size_t>(whole - 1)]].push_back(check);
            ++m_letterCopies;
        }
        return true;
    }

    // By ids, each letter has one copy on each branch, and one more only for each send
    // whose outcome was in doubt (failed at its reply, or accepted by a pass that stopped
    // before it kept the mark), for each time the soak set its copy back in the store, and
    // for each time a listing that a lowered STAT count cut short left it out (it is
    // forgotten, and new again at the next check).
    bool CheckLetterCopies()
    {
        for (int branch = 0; branch < 2; ++branch)
            for (const auto& [serial, checks] : m_copiesOf[branch]) {
                const auto count = [serial = serial](const std::map<int, int>& of) {
                    const auto found = of.find(serial);
                    return found == of.end() ? 0L : static_cast<long>(found->second);
                };
                const long copies = static_cast<long>(checks.size());
                const long inDoubt = count(m_inDoubt[branch]);
                const long leftOut = count(m_leftOut);
                const long setBack = count(m_rolledBack[branch]);
                if (copies > 1 + inDoubt + leftOut + setBack) {
                    std::string journals;
                    for (const long check : checks)
                        journals += "\njournal of check " + std::to_string(check) + ":\n" +
                                    m_records[static_cast<std::size_t>(check)].journal;
                    return Fail("letter " + std::to_string(serial) + " has " + std::to_string(copies) + " " +
                                (branch == 0 ? "pager" : "forwarded") + " copies, with " + std::to_string(inDoubt) +
                                " sends in doubt, " + std::to_string(leftOut) + " listings that left it out and " +
                                std::to_string(setBack) + " times set back in the store" + journals);
                }
                m_extraCopies += copies - 1;
                m_extraAfterLeftOut += std::max(0L, copies - 1 - inDoubt - setBack);
            }
        return true;
    }

    // The reported copies that have not arrived yet, as text.
    std::string Missing() const
    {
        std::string missing;
        for (std::size_t check = 0; check < m_records.size() && missing.size() < 400; ++check) {
            const CheckRecord& record = m_records[check];
            for (int branch = 0; branch < 2; ++branch)
                if (record.arrived[branch] < record.reported[branch])
                    missing += StrFormat(" %s%zu (%d of %d)", branch == 0 ? "p" : "f", check, record.arrived[branch],
                                         record.reported[branch]);
        }
        return missing;
    }

    Options m_options;
    SoakMailbox& m_mailbox;
    fs::path m_smtpMaildirs;
    std::mt19937_64 m_random;
    std::string m_tag;
    FakeClock m_clock;
    FakeDesktop m_desktop;
    FakeSockets m_sockets;
    FakeProfile m_profile;
    FakeSecretProtector m_secrets;
    FakeWindowHost m_window;
    FakeToolkit m_toolkit;
    TempDir m_dir;
    // The seen store in a folder of the soak's own.
    ScopedVariable m_stateHome{"XDG_STATE_HOME", m_dir.File("state")};
    std::string m_storeName, m_storeFile;
    PlanShape m_popShape, m_smtpShape;
    FaultProxy m_popProxy;
    FaultProxy m_smtpProxy;
    CMainDlg m_dlg;
    std::size_t m_journalSize = 0;
    std::vector<CheckRecord> m_records;
    SeenModel m_seen;
    std::map<int, std::vector<long>> m_copiesOf[2];  // by branch, by letter: the checks whose copies arrived
    std::map<int, int> m_inDoubt[2];                 // by branch, by letter: sends in doubt
    std::map<int, int> m_leftOut;                    // by letter: listings that left it out
    std::map<int, int> m_rolledBack[2];              // by branch, by letter: copies set back in the store
    long m_newMail = 0, m_quiet = 0, m_popConnectFailed = 0, m_loginFailed = 0, m_smtpConnectFailed = 0;
    long m_phantomCounts = 0;  // checks that read a count above the mailbox's
    long m_unfaultedChecks = 0, m_unfaultedWithMail = 0;  // checks no fault struck, and of them with mail due
    long m_blocks = 0, m_longestMs = 0, m_largestBoundMs = 0;
    long m_reportedSent = 0, m_delivered = 0, m_whole = 0;
    long m_byIdsChecks = 0, m_announced = 0, m_untracked = 0, m_shortListings = 0;
    long m_letterCopies = 0, m_extraCopies = 0, m_extraAfterLeftOut = 0, m_forgotten = 0, m_rollBacks = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    // Each line on disk as it is printed: a sanitizer's leak check ends the process with
    // _exit, which would drop a buffered summary.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--checks N] [--seed S] [--mode both|count|uidl] [--timeout-ms T] [--slack-ms M] "
                     "[--no-flip-stat] [--late] [--verbose]\n",
                     argv[0]);
        return 2;
    }
    for (const char* set : {"POP3", "SMTP"})
        if (const std::string missing = WhyNoServers(set); !missing.empty()) {
            std::printf("soak: skipped: %s\n", missing.c_str());
            return kSkip;
        }
    const std::string popMaildir = Variable("QUILLBOX_TEST_POP3_MAILDIR");
    const std::string smtpMaildir = Variable("QUILLBOX_TEST_SMTP_MAILDIR");
    if (::geteuid() != 0) {
        std::printf("soak: skipped: preparing a mailbox for the POP3 server's mail user (nobody) needs root\n");
        return kSkip;
    }

    // A mailbox of the soak's own beside the server's fixture user.
    const fs::path base = fs::path(popMaildir).parent_path().parent_path().parent_path();
    const fs::path users = base / "users";
    if (!fs::exists(users)) {
        std::printf("soak: skipped: the POP3 server keeps no users file at %s\n", users.c_str());
        return kSkip;
    }
    const std::string user = "soak" + std::to_string(::getpid());
    const fs::path home = base / "mail" / user;
    const fs::path maildir = home / "Maildir";
    fs::remove_all(home);
    for (const char* folder : {"cur", "new", "tmp"})
        fs::create_directories(maildir / folder);
    for (const auto& entry : fs::recursive_directory_iterator(home))
        if (::chown(entry.path().c_str(), kNobody, kNobody) != 0)
            return 1;
    if (::chown(home.c_str(), kNobody, kNobody) != 0)
        return 1;
    SoakMailbox mailbox(maildir, kNobody);
    if (!mailbox.Fill(Fixtures()))
        return 1;
    std::ofstream(users, std::ios::app) << user << ":{PLAIN}" << kPassword << "\n";

    bool passed;
    {
        Soak soak(options, mailbox, Variable("QUILLBOX_TEST_POP3_HOST"), Port("QUILLBOX_TEST_POP3_PORT"),
                  Variable("QUILLBOX_TEST_SMTP_HOST"), Port("QUILLBOX_TEST_SMTP_PORT"), smtpMaildir);
        passed = soak.Run(user);
    }
    // The program never changes the mailbox: it holds what the soak put there, byte for byte.
    const auto expected = mailbox.Files();
    const auto found = MaildirFiles(maildir);
    if (found != expected) {
        std::fprintf(stderr, "soak: FAILED: the mailbox changed (%zu files expected, %zu found)\n", expected.size(),
                     found.size());
        passed = false;
    } else {
        std::printf("soak: mailbox: %zu message files byte-identical to what the soak put there\n", found.size());
    }
    fs::remove_all(home);
    std::printf("soak: %s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
