#pragma once
// The main window: at once the About window and the hidden owner of everything that
// lives longer than one event — the settings, the journal, the mailboxes, the tray icon
// and the timers. It routes the timers, the tray's presses and the menu's commands, and
// owns the windows; its members keep the names the program is known by and hand over:
// the mailboxes and their checks to CMailboxMonitor (MailboxMonitor.h; the check cycle's
// names hand over to its first mailbox), what the tray shows to CTrayPresenter
// (TrayPresenter.h), the journal to journal/ (CJournal; MainDlgJournal.cpp),
// the settings to settings/ (CSettingsStore and the sheet; MainDlgSettings.cpp). Start-up,
// timers and the tray's routing are in MainDlg.cpp, the About window in AboutWindow.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/MailboxMonitor.h"
#include "app/SignInRunner.h"
#include "app/TrayPresenter.h"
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
constexpr int IDR_NORMAL_ICON = ui::TrayStateIcon(ui::TrayState::Idle);
constexpr int IDR_MAIL_ICON = ui::TrayStateIcon(ui::TrayState::NewMail);
constexpr int IDR_ERROR_ICON = ui::TrayStateIcon(ui::TrayState::Error);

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
    // The program's own sign-ins that the settings pages start (the accounts they keep are
    // check.signIns); without a listener "Войти…" says it cannot sign in.
    SignInServices signIn = {};
};

class CMainDlg : public ui::Dialog {
public:
    explicit CMainDlg(const MainDlgServices& services);
    ~CMainDlg() override;

    const ui::DialogTemplate& Template() const override;

    // Start-up, timers, tray notifications and shut-down
    void DoDataExchange(ui::CDataExchange& dx) override;
    bool OnInitDialog() override;
    // TIMER_CHECK is the first mailbox's, TIMER_MAILBOX_FIRST and on the others', in the
    // list's order: each is checked at its interval and none waits for another.
    void OnTimer(unsigned id) override;
    bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnTrayNotify(unsigned iconId, unsigned mouseMessage);
    // The shell lost its tray icons when it restarted: the icon is added again as it
    // shows, so the program stays reachable.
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

    // The mailboxes, the first and the others alike; the tray shows what they found.
    CMailboxMonitor& Monitor() { return m_monitor; }
    CTrayPresenter& Tray() { return m_presenter; }

    // The check cycle of the first mailbox, by the names it is known by. RunCheck starts
    // its check on a thread of its own (its caller has applied the check gate); the
    // monitor applies what it finds.
    void RunCheck() { m_monitor.RunCheck(0); }
    // The forwarding pass over the new messages, on a logged-in session; RunCheck's check
    // runs it itself.
    void ForwardNewMessages(CMailboxSession& pop, int count) { m_monitor.NewCheck(0).ForwardNewMessages(pop, count); }
    bool IsCheckGateOpen() const { return m_monitor.IsCheckGateOpen(0); }
    bool IsCountingByIds() const { return m_monitor.IsCountingByIds(0); }
    // Checks started and not yet over.
    int RunningChecks() const { return m_monitor.RunningChecks(); }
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

    // Settings. LoadSettings reads them, the further mailboxes among them, and watches
    // every mailbox; WatchMailboxes watches the further mailboxes given instead, each at
    // its interval.
    CSettingsStore& Store() { return m_store; }
    void LoadSettings();
    void SaveSettings();
    void ShowSettings();  // the settings sheet; saves, reopens the journal, restarts the timers
    // A page's "Войти…": the program's own sign-in on a thread of its own, its end in a
    // message box.
    void OnSignInNow(const SignInAsked& asked);
    void WatchMailboxes(std::vector<MailboxSettings> further);

    // The journal viewer; the journal is closed while it shows
    void ShowJournal();

    // The members in the order they are made: the references below hand over to the
    // monitor's first mailbox and to the presenter's icon.

    // The shared settings and the first mailbox's own, as section "Setting" holds them.
    MailSettings m_settings;

private:
    MainDlgServices m_services;
    CSettingsStore m_store;
    // The journal; the checks' threads hold it too.
    std::shared_ptr<CJournal> m_journal;
    CTrayPresenter m_presenter;
    CMailboxMonitor m_monitor;
    CSignInRunner m_signIns;

public:
    // The first mailbox's notification state, and the tray icon as it shows.
    int& m_bBusy;
    int& m_nLastCount;
    const ui::TrayIcon& m_nid;
    // The window's icon, then the new-mail icon, which the minimised window drags.
    ui::IconHandle m_hMailIcon = 0;

private:
    std::string m_strLine;

    // The About window's controls, bound in this order.
    CColorLabel m_lblNotice;
    CColorLabel m_lblClose;
    CColorLabel m_lblSource;
    CColorLabel m_lblTitle;
    CHoverBitmap m_bmpHome;

    void SetUpLabels();
    void ShowTrayMenu();
    // Each mailbox's timer at its interval, or none while it is not to be checked.
    void SetCheckTimers();
    // Shows what an open of the journal at one of its points ran into.
    void ReportJournalFailure(const CJournal::OpenFailure& failure);

    std::size_t m_nTimedMailboxes = 0;  // the mailboxes whose timers were last set
    bool m_bSocketsStarted = false;      // Cleanup only after a successful Startup
    bool m_bChecksLeftRunning = false;
};
