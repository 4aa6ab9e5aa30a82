#pragma once
// The settings sheet "Настройки": three pages, OK and Cancel only (shown as "Сохранить"
// and "Отмена"). It shows what the profile holds, read when the sheet is built; what
// Save does with the pages' values is CMainDlg::ShowSettings's.
#include <string>

#include "platform/Profile.h"
#include "platform/SecretStore.h"
#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/SendcfgPage.h"
#include "ui/PropertySheet.h"

class CConfigSheet : public ui::CPropertySheet {
public:
    // Builds the pages in order, takes away Apply and Help, and loads the pages.
    CConfigSheet(const std::string& caption, ui::WindowHost* parent, int startPage, platform::Profile& profile,
                 platform::SecretProtector& secrets);

    bool OnInitDialog() override;

    // The settings from the profile into the page fields (the seventeen, then the
    // encryption, fingerprint and SMTP login of each connection): the interval in whole
    // seconds (milliseconds / 1000, rounded down), the SMTP port as the signed reading of
    // its low 16 bits, the passwords unprotected.
    void LoadPages();

    CConncfgPage m_connPage;
    CSendcfgPage m_sendPage;
    CAddoptPage m_addoptPage;

private:
    platform::Profile& m_profile;
    platform::SecretProtector& m_secrets;
};
