#pragma once
// The main window: at once the About window and the hidden owner of everything that
// lives longer than one event — the settings, the journal, the notification state,
// the tray icon and the two timers.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/Desktop.h"
#include "platform/JournalStream.h"
#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "platform/Sockets.h"
#include "settings/MailSettings.h"
#include "ui/Tray.h"
#include "ui/Window.h"

class CPopSession;

constexpr unsigned ID_TRAYICON = 123;
constexpr unsigned WM_TRAYNOTIFY = 1067;
constexpr unsigned TIMER_HIDE = 1;
constexpr unsigned TIMER_CHECK = 2;
constexpr int IDR_NORMAL_ICON = 128;
constexpr int IDR_MAIL_ICON = 129;
constexpr unsigned NOTIFY_ICON_RECORD_SIZE = 488;

// The OS services the main window uses; the program passes the real ones, tests fakes.
struct MainDlgServices {
    platform::Clock& clock;
    platform::Desktop& desktop;
    platform::Sockets& sockets;
    platform::Profile& profile;
    platform::SecretProtector& secrets;  // protects the stored password
    platform::ConnectionFactory connect;  // the connection each mail session talks through
    // Zero-filled memory for one message of the forwarding pass, released with std::free;
    // std::calloc when empty. Tests put one here that fails.
    std::function<void*(std::size_t)> allocateMessage = nullptr;
};

class CMainDlg : public MailSettings {
public:
    explicit CMainDlg(const MainDlgServices& services);
    virtual ~CMainDlg();

    // The backend binds the dialog to its window before OnInitDialog.
    void Attach(ui::WindowHost& window) { m_pWnd = &window; }

    // Check cycle. RunCheck needs the attached window (the tray icon is its record);
    // its caller has applied the check gate.
    void RunCheck();
    void ForwardNewMessages(CPopSession& pop, int count);

    // Journal. WriteLog appends one line, stamped with the local date and time when
    // stamped is true, and does nothing while the journal is closed.
    void WriteLog(std::string text, bool stamped);
    // Opens m_strLogFile in mode and seeks to its end; a failure is shown in a message
    // box that names the file and the cause, and the journal stays closed.
    bool OpenJournal(platform::JournalMode mode);
    void CloseJournal();
    // Closes the journal and deletes the file at path; does nothing while it is closed.
    void CloseAndDeleteJournal(const std::string& path);
    bool IsJournalOpen() const { return m_logFile.IsOpen(); }

    // Settings
    void LoadSettings();
    void SaveSettings();

    // The notification state
    int m_bBusy = 0;
    int m_nLastCount = 0;
    ui::IconHandle m_hMailIcon = 0;
    ui::NotifyIconData m_nid;

protected:
    MainDlgServices m_services;
    ui::WindowHost* m_pWnd = nullptr;

    platform::JournalStream m_logFile;
    std::string m_strLine;
};
