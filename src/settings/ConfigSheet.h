#pragma once
// The settings sheet "Настройки": three pages and the further mailboxes' page, OK and
// Cancel only (shown as "Сохранить" and "Отмена"). It shows what the profile holds, read
// when the sheet is built; what Save does with the pages' values is
// CMainDlg::ShowSettings's.
#include <string>

#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/MailboxesPage.h"
#include "settings/SendcfgPage.h"
#include "settings/SettingsStore.h"
#include "ui/PropertySheet.h"

class CConfigSheet : public ui::CPropertySheet {
public:
    // Builds the pages in order, takes away Apply and Help, and loads the pages.
    CConfigSheet(const std::string& caption, ui::WindowHost* parent, int startPage, CSettingsStore& store);

    bool OnInitDialog() override;

    // The settings from the profile into the page fields (as each page's Bind shows
    // them), and the further mailboxes into theirs; the passwords unprotected. A profile
    // that names no server yet shows the first-run choices (FirstRun.h).
    void LoadPages();
    // The pages' fields taken back into settings.
    void TakePages(MailSettings& settings);
    // Every page's fields in the exchange, in page order.
    void ExchangePages(CSettingsExchange& x);
    // Where the pages' "Проверить соединение" tries a connection; without one it is grey.
    void SetTester(ConnectionTester* tester);

    CConncfgPage m_connPage;
    CSendcfgPage m_sendPage;
    CAddoptPage m_addoptPage;
    CMailboxesPage m_mailboxesPage;

private:
    CSettingsStore& m_store;
};
