#pragma once
// The sheet's second page, "Пересылка": the SMTP server and the two forwarding modes,
// and below them the connection's encryption, the SMTP login and the server's
// certificate fingerprint. Its check boxes enable the controls that their mode uses.
#include <cstdint>
#include <string>

#include "ui/ComboBox.h"
#include "settings/SettingBinding.h"
#include "ui/PropertySheet.h"

constexpr int IDD_SENDCFG = 140;
constexpr int IDC_SMTP_SERVER = 1003;
constexpr int IDC_SMTP_PORT = 1004;
constexpr int IDC_AUTO_FORWARD = 1006;
constexpr int IDC_FORWARD_TO = 1007;
constexpr int IDC_PAGER_TO = 1008;
constexpr int IDC_PAGER_FORWARD = 1009;
constexpr int IDC_PAGER_SUBJECT = 1015;
constexpr int IDC_SMTP_SECURITY = 1016;
constexpr int IDC_SMTP_USER = 1017;
constexpr int IDC_SMTP_PASS = 1018;
constexpr int IDC_SMTP_FINGERPRINT = 1019;

class CSendcfgPage : public ui::CPropertyPage {
public:
    const ui::DialogTemplate& Template() const override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    // The page's controls, each with the setting it shows and the field between them.
    void Bind(CSettingBinding& b);
    bool OnInitDialog() override;
    bool OnCommand(int id, int notifyCode) override;
    void OnDestroy() override;

    void UpdateControls();
    void OnOptionClicked();  // check box 1006 or 1009
    // The user chose an encryption: a standard port follows it.
    void OnSecurityChanged();

    std::string m_strSmtpServer;
    std::int16_t m_nSmtpPort = 0;
    int m_bAutoForward = 0;
    std::string m_strForwardTo;
    std::string m_strPagerSubject;
    int m_bPagerForward = 0;
    std::string m_strPagerTo;
    std::uint32_t m_nSmtpSecurity = 0;  // "securitySmtp": 0 none, 1 STARTTLS, 2 SSL/TLS
    std::string m_strSmtpUser;          // no login when empty
    std::string m_strSmtpPass;
    std::string m_strSmtpFingerprint;

private:
    ui::CComboBox m_security;
};
