#include "settings/ConfigSheet.h"

#include "settings/FirstRun.h"
#include "text/Texts.h"
#include "ui/Types.h"

CConfigSheet::CConfigSheet(const std::string& caption, ui::WindowHost* parent, int startPage, CSettingsStore& store)
    : ui::CPropertySheet(caption, parent, startPage), m_store(store)
{
    AddPage(m_connPage);
    AddPage(m_sendPage);
    AddPage(m_addoptPage);
    AddPage(m_mailboxesPage);

    m_dwSheetFlags |= ui::SHEET_NOAPPLYNOW;
    m_dwSheetFlags &= ~ui::SHEET_HASHELP;
    // The casts give the list one element type, which the differing page classes would not.
    for (ui::CPropertyPage* page : {static_cast<ui::CPropertyPage*>(&m_connPage),
                                    static_cast<ui::CPropertyPage*>(&m_sendPage),
                                    static_cast<ui::CPropertyPage*>(&m_addoptPage),
                                    static_cast<ui::CPropertyPage*>(&m_mailboxesPage)})
        page->m_dwPageFlags &= ~ui::PAGE_HASHELP;

    LoadPages();
}

bool CConfigSheet::OnInitDialog()
{
    const bool result = ui::CPropertySheet::OnInitDialog();
    if (Window() != nullptr) {
        // Only the captions change; the buttons keep the ids ID_OK and ID_CANCEL.
        Window()->SetButtonText(ui::ID_OK, Text(TXT_SHEET_SAVE));
        Window()->SetButtonText(ui::ID_CANCEL, Text(TXT_SHEET_CANCEL));
    }
    // Shows the connection page first, whatever startPage was.
    SetActivePage(0);
    return result;
}

void CConfigSheet::ExchangePages(CSettingsExchange& x)
{
    m_connPage.Bind(x);
    m_sendPage.Bind(x);
    m_addoptPage.Bind(x);
}

void CConfigSheet::SetTester(ConnectionTester* tester)
{
    m_connPage.SetTester(tester);
    m_sendPage.SetTester(tester);
    m_mailboxesPage.m_pTester = tester;
}

void CConfigSheet::LoadPages()
{
    MailSettings settings = m_store.Read();
    if (IsFirstRun(settings))
        ApplyFirstRunChoices(settings);  // stored only if the user saves them
    CSettingsExchange x(settings, CSettingsExchange::Direction::ToPages);
    ExchangePages(x);
    m_mailboxesPage.m_boxes = m_store.ReadMailboxes();
    m_mailboxesPage.m_newBox = m_store.MailboxDefaults();
}

void CConfigSheet::TakePages(MailSettings& settings)
{
    CSettingsExchange x(settings, CSettingsExchange::Direction::FromPages);
    ExchangePages(x);
}
