#pragma once
// The sheet's third page, "Дополнительно": the new-mail sound, the two programs and
// the journal, with a file-browse button for each path; below them the notifications on
// new mail, start at login and, last, the program's language, which applies from its
// next start.
#include <cstdint>
#include <string>

#include "settings/SettingBinding.h"
#include "ui/ComboBox.h"
#include "ui/PropertySheet.h"

constexpr int IDD_ADDOPT = 138;
constexpr int IDC_CLICK_PROGRAM = 1001;
constexpr int IDC_BROWSE_SOUND = 1002;
constexpr int IDC_SOUND_FILE = 1003;
constexpr int IDC_BROWSE_CLICK_PROGRAM = 1004;
constexpr int IDC_LOG_PATH = 1005;
constexpr int IDC_BROWSE_LOG = 1008;
constexpr int IDC_LOG_ENABLED = 1009;
constexpr int IDC_MAIL_PROGRAM = 1010;
constexpr int IDC_BROWSE_MAIL_PROGRAM = 1011;
constexpr int IDC_START_AT_LOGIN = 1020;
constexpr int IDC_NOTIFY_NEW_MAIL = 1021;
constexpr int IDC_NOTIFY_SENDERS = 1022;
constexpr int IDC_LANGUAGE = 1023;

class CAddoptPage : public ui::CPropertyPage {
public:
    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // The page's controls, each with the setting it shows and the field between them.
    void Bind(CSettingBinding& b);
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnDestroy() override;

    void OnBrowseSound();
    void OnBrowseClickProgram();
    void OnLogClicked();
    void OnBrowseLog();
    void OnBrowseMailProgram();
    void OnNotifyClicked();  // senders and subjects only with notifications

    std::string m_strSoundFile;
    std::string m_strClickProgram;
    std::string m_strLogPath;
    int m_bLogEnabled = 0;
    std::string m_strMailProgram;
    int m_bNotify = 0;
    int m_bNotifySenders = 0;
    // Whether the desktop starts the program at login: what the sheet's caller found
    // there, not a value of the profile.
    int m_bStartAtLogin = 0;
    // "language": item i of the choice for the value i (0 the user's, 1 Russian, 2 English).
    std::uint32_t m_nLanguage = 0;

private:
    // The file-open dialog; a confirmed file replaces field and is shown in edit id,
    // every other control keeping what it shows.
    void Browse(const char* defaultExt, unsigned flags, const std::string& filter, std::string& field, int id);

    ui::CComboBox m_language;
};
