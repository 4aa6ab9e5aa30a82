// The main window's start-up, timers, tray notifications and shut-down.
#include "app/MainDlg.h"

#include <algorithm>

#include "base/Format.h"
#include "text/Texts.h"
#include "ui/DataExchange.h"
#include "ui/Menu.h"

namespace {

const char* const kWindowTitle = "Quillbox 2.0";
// Period of TIMER_HIDE. OnTimer kills that timer at its first tick, so the window is hidden once,
// shortly after start-up, and stays under the user's control from then on.
const unsigned kHidePeriodMs = 10;
// Right-aligned, bottom-aligned at the pointer, the command returned.
const unsigned kTrackFlags = ui::TRACK_RETURN_COMMAND | ui::TRACK_BOTTOM_ALIGN | ui::TRACK_RIGHT_ALIGN;

// The timer of mailbox i of the list: the first's is TIMER_CHECK.
unsigned TimerOf(std::size_t i)
{
    return i == 0 ? TIMER_CHECK : TIMER_MAILBOX_FIRST + static_cast<unsigned>(i - 1);
}

MonitorServices MonitorServicesOf(const MainDlgServices& services, std::shared_ptr<CJournal> journal,
                                  CSettingsStore& store)
{
    CheckServices check = services.check;
    check.files = &services.files;
    ui::Toolkit& toolkit = services.toolkit;
    return {check, std::move(journal), services.desktop, store,
            [&toolkit](std::function<void()> call) { toolkit.PostToUiThread(std::move(call)); },
            services.checkOnCallersThread};
}

}  // namespace

CMainDlg::CMainDlg(const MainDlgServices& services)
    : m_services(services),
      m_store(services.profile, services.secrets, services.files),
      m_journal(std::make_shared<CJournal>(services.clock, services.files)),
      m_presenter(ID_TRAYICON, WM_TRAYNOTIFY),
      m_monitor(m_settings, MonitorServicesOf(services, m_journal, m_store), m_presenter),
      m_signIns(services.signIn, services.check.signIns,
                [&toolkit = services.toolkit](std::function<void()> call) { toolkit.PostToUiThread(std::move(call)); }),
      m_bBusy(m_monitor.First().busy),
      m_nLastCount(m_monitor.First().lastCount),
      m_nid(m_presenter.Icon()),
      m_lblNotice(services.toolkit),
      m_lblClose(services.toolkit),
      m_lblSource(services.toolkit),
      m_lblTitle(services.toolkit),
      m_bmpHome(services.toolkit)
{
    m_hMailIcon = m_services.toolkit.LoadIconResource(IDR_NORMAL_ICON);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange(ui::CDataExchange& dx)
{
    ui::DDX_Control(dx, IDC_NOTICE, m_lblNotice);
    ui::DDX_Control(dx, IDC_CLOSE, m_lblClose);
    ui::DDX_Control(dx, IDC_SOURCE_LINK, m_lblSource);
    ui::DDX_Control(dx, IDC_TITLE, m_lblTitle);
    ui::DDX_Control(dx, IDC_HOME_PICTURE, m_bmpHome);
}

bool CMainDlg::OnInitDialog()
{
    ui::Dialog::OnInitDialog();

    m_pWnd->SetIcon(m_hMailIcon, true);
    m_pWnd->SetIcon(m_hMailIcon, false);
    m_pWnd->SetWindowText(kWindowTitle);

    SetUpLabels();

    const int error = m_services.sockets.Startup();
    if (error != 0) {
        m_strLine = StrFormat(Text(TXT_SOCKETS_FAILED).c_str(), error);
        m_pWnd->MessageBox(m_strLine, "Quillbox", ui::MSGBOX_SYSTEMMODAL | ui::MSGBOX_ICONWARNING);
        m_pWnd->EndDialog(0);
        return false;
    }
    m_bSocketsStarted = true;

    m_nLastCount = 0;
    m_bBusy = 0;

    m_presenter.Add(*m_pWnd);

    m_hMailIcon = m_services.toolkit.LoadIconResource(IDR_MAIL_ICON);

    LoadSettings();

    SetCheckTimers();
    m_pWnd->SetTimer(TIMER_HIDE, kHidePeriodMs);
    return true;
}

void CMainDlg::SetCheckTimers()
{
    const std::size_t count = m_monitor.Count();
    for (std::size_t i = 0; i < std::max(count, m_nTimedMailboxes); ++i) {
        if (i < count && m_monitor[i].Settings().m_bChecked != 0)
            m_pWnd->SetTimer(TimerOf(i), m_monitor[i].Settings().m_nTimeout);
        else
            m_pWnd->KillTimer(TimerOf(i));
    }
    m_nTimedMailboxes = count;
}

void CMainDlg::OnTimer(unsigned id)
{
    if (id == TIMER_HIDE) {
        m_pWnd->KillTimer(TIMER_HIDE);
        m_pWnd->Show(false);
        return;
    }
    for (std::size_t i = 0; i < m_monitor.Count(); ++i) {
        if (TimerOf(i) != id)
            continue;
        m_monitor.RetryLockedPasswords();
        if (m_monitor.IsCheckGateOpen(i))
            m_monitor.RunCheck(i);
        return;
    }
}

bool CMainDlg::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (message != WM_TRAYNOTIFY)
        return false;
    // For this message wParam carries the tray icon's id and lParam the mouse message.
    OnTrayNotify(static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
    return true;
}

void CMainDlg::OnTrayNotify(unsigned iconId, unsigned mouseMessage)
{
    if (iconId != ID_TRAYICON)
        return;
    if (mouseMessage == ui::TRAY_RIGHT_BUTTON_DOWN) {
        ShowTrayMenu();
    } else if (mouseMessage == ui::TRAY_LEFT_BUTTON_DOWN || mouseMessage == ui::TRAY_BALLOON_CLICK) {
        // A click on the new-mail notification is the press on the icon that it stands for.
        if (m_monitor.NeedsSetUp()) {
            // Nothing to watch yet: the settings, where the tooltip and notification invite.
            if (!m_services.toolkit.BringSheetToFront())
                ShowSettings();
        } else if (m_monitor.IsMailWaiting()) {
            // Mail waits: the user's mail program, never a check.
            if (!m_settings.m_strCommand.empty())
                m_services.desktop.ShellOpen(m_settings.m_strCommand, platform::SHOW_NORMAL);
            m_monitor.AcknowledgeNewMail();
        } else if (mouseMessage == ui::TRAY_LEFT_BUTTON_DOWN) {
            m_monitor.RunAllChecks();
        }
    }
}

void CMainDlg::ShowTrayMenu()
{
    ui::PopupMenu menu;
    BuildTrayMenu(ID_TRAYICON, menu);
    const ui::Point at = m_pWnd->GetCursorPos();
    // A tray menu's owner has to be the foreground window while the menu is tracked, or a click
    // elsewhere would not dismiss it.
    m_pWnd->SetForegroundWindow();
    const unsigned command = m_pWnd->TrackPopupMenu(menu, kTrackFlags, at);
    // Without this message the menu would not close when the user clicks elsewhere.
    m_pWnd->PostNullMessage();
    OnTrayMenuCommand(ID_TRAYICON, command);
}

bool CMainDlg::BuildTrayMenu(unsigned iconId, ui::PopupMenu& menu)
{
    if (iconId != ID_TRAYICON)
        return false;
    // The rules are evaluated now; the check item does not look at m_bBusy.
    bool canCheck = false;
    for (std::size_t i = 0; i < m_monitor.Count(); ++i)
        canCheck = canCheck || m_monitor.CanCheck(i);
    const bool canShowJournal = m_settings.m_bWriteLog != 0 && !m_settings.m_strLogFile.empty();

    menu.Append(ui::MENU_STRING, ID_TRAY_SETTINGS, Text(TXT_TRAY_SETTINGS));
    menu.Append(canCheck ? ui::MENU_STRING : ui::MENU_GRAYED, ID_TRAY_CHECK, Text(TXT_TRAY_CHECK));
    menu.Append(canShowJournal ? ui::MENU_STRING : ui::MENU_GRAYED, ID_TRAY_JOURNAL, Text(TXT_TRAY_JOURNAL));
    menu.AppendSeparator();
    menu.Append(ui::MENU_STRING, ID_TRAY_ABOUT, Text(TXT_TRAY_ABOUT));
    menu.AppendSeparator();
    menu.Append(ui::MENU_STRING, ID_TRAY_EXIT, Text(TXT_TRAY_EXIT));
    return true;
}

void CMainDlg::OnTrayMenuCommand(unsigned iconId, unsigned command)
{
    if (iconId != ID_TRAYICON)
        return;
    switch (command) {
    case ID_TRAY_EXIT:
        m_pWnd->EndDialog(0);
        break;
    case ID_TRAY_ABOUT:
        m_pWnd->Show(true);
        break;
    case ID_TRAY_SETTINGS:
        // One sheet at a time: a second one over the first would save over what it saves.
        if (!m_services.toolkit.BringSheetToFront())
            ShowSettings();
        break;
    case ID_TRAY_CHECK:
        m_monitor.CheckNow();
        break;
    case ID_TRAY_JOURNAL:
        ShowJournal();
        break;
    default:  // dismissed
        break;
    }
}

void CMainDlg::OnTaskbarCreated() { m_presenter.AddAgain(); }

void CMainDlg::OnDestroy()
{
    // A check still waiting on its server is cancelled first, so that nothing of it is
    // written once the journal is gone and none of its reports reaches this window.
    m_bChecksLeftRunning = !m_monitor.Stop(EXIT_GRACE_MS);
    m_journal->AtExit(m_settings.m_strLogFile);
    if (m_bSocketsStarted) {
        m_services.sockets.Cleanup();
        m_bSocketsStarted = false;
    }
    m_presenter.Remove();
}
