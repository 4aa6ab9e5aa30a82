#pragma once
// The main window: at once the About window and the hidden owner of everything that
// lives longer than one event — the settings, the journal, the notification state,
// the tray icon and the two timers. Its members keep the names the program is known by
// and hand over to the modules: a check to check/ (CMailboxCheck, run by CCheckRunner on
// a thread of its own; MainDlgCheck.cpp applies what it found), the journal to journal/
// (CJournal; MainDlgJournal.cpp), the settings to settings/ (CSettingsStore and the
// sheet; MainDlgSettings.cpp). Start-up, timers and the tray are in MainDlg.cpp, the
// About window in AboutWindow.cpp.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/CheckRunner.h"
#include "check/MailboxCheck.h"
#include "controls/ColorLabel.h"
#include "controls/HoverBitmap.h"
#include "journal/Journal.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "platform/StartAtLogin.h"
#include "platform/Sockets.h"
#include "platform/Tls.h"
#include "settings/MailSettings.h"
#include "settings/SettingsStore.h"
#include "ui/Dialog.h"
#include "ui/Toolkit.h"
#include "ui/Tray.h"
#include "ui/Window.h"

class CMailboxSession;

constexpr int IDD_MAIN = 102;
constexpr unsigned ID_TRAYICON = 123;
constexpr unsigned WM_TRAYNOTIFY = 1067;
constexpr unsigned TIMER_HIDE = 1;
constexpr unsigned TIMER_CHECK = 2;
constexpr unsigned TIMER_MAILBOX_FIRST = 16;  // and on: the timer of each further mailbox
constexpr int IDR_NORMAL_ICON = 128;
constexpr int IDR_MAIL_ICON = 129;
constexpr int IDR_ERROR_ICON = 130;  // the error state's
constexpr unsigned NOTIFY_ICON_RECORD_SIZE = 488;

// Commands of the tray menu.
constexpr unsigned ID_TRAY_EXIT = 1;
constexpr unsigned ID_TRAY_ABOUT = 2;
constexpr unsigned ID_TRAY_SETTINGS = 3;
constexpr unsigned ID_TRAY_CHECK = 4;
constexpr unsigned ID_TRAY_JOURNAL = 5;

// Controls of the About window (dialog 102).
constexpr int IDC_HOME_PICTURE = 1004;
constexpr int IDC_TITLE = 1009;
constexpr int IDC_SOURCE_LINK = 1010;
constexpr int IDC_CLOSE = 1011;
constexpr int IDC_NOTICE = 1012;

// The colour of row y of the About window's gradient in a client area h rows high:
// pure blue at the top, near black at the bottom (blue 255 - MulDiv(y, 255, h)).
ui::Color GradientRowColor(int y, int h);

// How long an exit waits for a check it has cancelled to end.
constexpr int EXIT_GRACE_MS = 1500;

// What the main window holds of a further mailbox from one check to the next (the
// first mailbox's is in the window's own members).
struct MailboxWatch {
    unsigned id = 0;       // tells its checks' reports from those of a mailbox gone or changed
    std::string identity;  // section, server, port and user: what keeps the watch across a save
    int busy = 0;
    int lastCount = 0;
    int newMail = 0;
    int shown = 0;  // the count its part of the tooltip shows
    bool uidlRefused = false;
    bool passwordLocked = false;
    std::string error;  // its error state's line, without its name
};

// The OS and toolkit services the main window uses; the program passes the real ones,
// tests fakes.
struct MainDlgServices {
    platform::Clock& clock;
    platform::Desktop& desktop;
    platform::Sockets& sockets;
    platform::Profile& profile;
    platform::SecretProtector& secrets;  // protects the stored password
    platform::Files& files;              // the journal and its default place
    ui::Toolkit& toolkit;                // drawing objects, resources, modal windows, the UI thread
    // The connections of the checks, the memory of their messages (see CheckServices).
    CheckServices check;
    // Tests: each check runs inside RunCheck, on the calling thread.
    bool checkOnCallersThread = false;
    // Start at login, which the settings sheet shows and changes; without it the box
    // shows clear and Save leaves the desktop alone.
    platform::StartAtLogin* startAtLogin = nullptr;
};

class CMainDlg : public ui::Dialog, public MailSettings {
public:
    explicit CMainDlg(const MainDlgServices& services);
    ~CMainDlg() override;

    const ui::DialogTemplate& Template() const override;

    // Start-up, timers, tray notifications and shut-down
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnTrayNotify(unsigned iconId, unsigned mouseMessage);
    // The shell lost its tray icons when it restarted: the icon is added again with the
    // record as it stands, so the program stays reachable.
    void OnTaskbarCreated() override;
    // The tray menu: its items with the gray states of this moment, and what a chosen
    // command does. A right press tracks it here; a tray host that draws the menu
    // itself asks for both.
    bool BuildTrayMenu(unsigned iconId, ui::PopupMenu& menu) override;
    void OnTrayMenuCommand(unsigned iconId, unsigned command) override;
    ui::IconHandle OnQueryDragIcon() override { return m_hMailIcon; }
    void OnDestroy() override;

    // The About window
    bool OnPaint() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnLogoClick();
    void OnSourceClick();
    void OnCloseClick();

    // Check cycle. RunCheck starts a check of the mailbox on a thread of its own; its
    // caller has applied the check gate. The check tells the UI thread when the count
    // changed (OnNewMail) and when it is over (OnCheckDone), which carry its result
    // into the tray, the count, the sound and the new-mail program. RunCheck needs the
    // attached window (the tray icon is its record).
    //
    // Mailboxes are numbered 0 (the first, whose state is in the members below) and on,
    // 1 + its place in m_boxes for a further one. Each is checked on its own timer and
    // none waits for another.
    void RunCheck() { RunMailboxCheck(0); }
    void RunMailboxCheck(std::size_t mailbox);
    void OnNewMail(const CheckResult& soFar, std::size_t mailbox = 0);
    void OnCheckDone(const CheckResult& result, std::size_t mailbox = 0);
    std::size_t Mailboxes() const { return 1 + m_boxes.size(); }
    // A mailbox's settings as its check runs with them.
    MailSettings SettingsOf(std::size_t mailbox) const;
    // How the tray and the journal name a further mailbox: its name, else user@server.
    std::string NameOf(std::size_t mailbox) const;
    // Every mailbox whose check gate is open is checked.
    void RunAllChecks();
    // The forwarding pass over the new messages, on a logged-in session; RunCheck's check
    // runs it itself.
    void ForwardNewMessages(CMailboxSession& pop, int count);
    // No check running, and POP3 server, user name and password all non-empty (a further
    // mailbox: and it is to be checked, its password opens).
    bool IsCheckGateOpen() const { return IsCheckGateOpen(0); }
    bool IsCheckGateOpen(std::size_t mailbox) const;
    // New mail is told by the messages' unique ids ("uidl" on, and the server has them).
    bool IsCountingByIds() const { return IsCountingByIds(0); }
    bool IsCountingByIds(std::size_t mailbox) const;
    // The new-mail icon shows: counting by ids, until the user has seen it; otherwise
    // while the last count is not 0. Of all mailboxes: whether any mail waits.
    bool IsMailWaiting() const;
    // The user has seen the new mail: the tray shows the idle icon and tooltip again
    // (for the mailboxes counting by ids; one counting by count shows its count).
    void AcknowledgeNewMail();
    // The tray's icon and tooltip from every mailbox's count: the new-mail icon with the
    // total, and each mailbox's count by name while that fits the tooltip; or the idle
    // icon and tooltip.
    void ShowMailState();

    // The error state: what the last check, its forwarding or the password could not do,
    // in a short plain line; empty while all is well. While it holds, the tray shows the
    // error icon with this line over the notification state's record (m_nid), which shows
    // again as it stands once it clears. SetTrayError tells the user once, as the state
    // turns to an error, in a notification.
    void SetTrayError(const std::string& line) { SetMailboxError(0, line); }
    void ClearTrayError() { SetMailboxError(0, ""); }
    // A mailbox's own error state; the tray shows the first mailbox's error, else the
    // first further mailbox's with its name in front.
    void SetMailboxError(std::size_t mailbox, const std::string& line);
    std::string ShownError() const;
    // Sends the tray record as it is to show: m_nid, or the error over it.
    void ShowTrayRecord();
    // The new-mail notification of a check's result (senders and subjects as it has them).
    void NotifyNewMail(const CheckResult& result, std::size_t mailbox = 0);
    // A protected password that did not open at start-up (a locked keyring, a key file
    // gone): tried again at each tick, so the checks begin once it opens.
    void RetryLockedPassword();
    // Whether the stored password opens; the error state says so while it does not.
    void CheckPasswordOpens();
    // Checks started and not yet over.
    int RunningChecks() const { return m_checks.Running(); }
    // A check that exit cancelled had not ended when the window went (it ends on its own;
    // nothing of it reaches this window).
    bool ChecksLeftRunning() const { return m_bChecksLeftRunning; }

    // Journal. WriteLog appends one line, stamped with the local date and time when
    // stamped is true, and does nothing while the journal is closed.
    void WriteLog(std::string text, bool stamped);
    // Opens m_strLogFile in mode and seeks to its end; a failure is shown in a message
    // box that names the file and the cause, and the journal stays closed.
    bool OpenJournal(platform::JournalMode mode);
    void CloseJournal();
    // Closes the journal and deletes the file at path; does nothing while it is closed.
    void CloseAndDeleteJournal(const std::string& path);
    bool IsJournalOpen() const { return m_journal->IsOpen(); }
    CJournal& Journal() { return *m_journal; }

    // Settings
    // The further mailboxes as the profile has them: read with the settings, replaced
    // when the sheet saves; WatchMailboxes then checks them at their intervals.
    std::vector<MailboxSettings> m_boxes;
    void WatchMailboxes();
    std::vector<MailboxWatch> m_watches;  // in the order of m_boxes
    CSettingsStore& Store() { return m_store; }
    void LoadSettings();
    void SaveSettings();
    void ShowSettings();  // the settings sheet; saves, reopens the journal, restarts TIMER_CHECK

    // The journal viewer; the journal is closed while it shows
    void ShowJournal();

    // The notification state
    int m_bBusy = 0;
    int m_nLastCount = 0;
    // Counting by unique ids: the messages that arrived since the user last saw the new
    // mail (a left press on the icon), which the new-mail icon and tooltip show.
    int m_nNewMail = 0;
    int m_nShownMail = 0;  // the count the tooltip shows for this mailbox
    bool m_bUidlRefused = false;  // the server refused UIDL and the journal has said so
    std::string m_strTrayError;     // the error state's line, empty when none
    bool m_bPasswordLocked = false;  // the stored password is protected and does not open now
    ui::IconHandle m_hMailIcon = 0;
    ui::NotifyIconData m_nid;

protected:
    MainDlgServices m_services;
    CSettingsStore m_store;

    // The journal; the checks' threads hold it too.
    std::shared_ptr<CJournal> m_journal;
    // What the run's checks keep from one to the next.
    std::shared_ptr<CheckRunMemory> m_checkRun = std::make_shared<CheckRunMemory>();
    std::string m_strLine;

    // The About window's controls, bound in this order.
    CColorLabel m_lblNotice;
    CColorLabel m_lblClose;
    CColorLabel m_lblSource;
    CColorLabel m_lblTitle;
    CHoverBitmap m_bmpHome;

private:
    // One mailbox's state, wherever it is held.
    struct MailboxView {
        int& busy;
        int& lastCount;
        int& newMail;
        int& shown;
        bool& uidlRefused;
        bool& passwordLocked;
        std::string& error;
    };
    MailboxView View(std::size_t mailbox);
    // The mailbox a report of watch id is for now, or nullopt when it is gone.
    std::optional<std::size_t> MailboxOfWatch(unsigned id) const;
    void SetUpLabels();
    void ShowTrayMenu();
    // Shows what an open of the journal at one of its points ran into.
    void ReportJournalFailure(const CJournal::OpenFailure& failure);
    CMailboxCheck NewCheck(std::size_t mailbox = 0) const;
    unsigned m_nLastWatchId = 0;

    CCheckRunner m_checks;

    bool m_bSocketsStarted = false;  // Cleanup only after a successful Startup
    bool m_bTrayAdded = false;       // the icon was added at start-up
    bool m_bChecksLeftRunning = false;
};
