#include "settings/ConncfgPage.h"

#include "ui/DataExchange.h"

void CConncfgPage::DoDataExchange(ui::CDataExchange& dx)
{
    ui::DDX_Text(dx, IDC_POP_SERVER, m_strPopServer);
    ui::DDX_Text(dx, IDC_POP_USER, m_strPopUser);
    ui::DDX_Text(dx, IDC_POP_PASS, m_strPopPass);
    ui::DDX_Text(dx, IDC_INTERVAL, m_nInterval);
    ui::DDV_MinMaxUInt(dx, m_nInterval, 1, MAX_INTERVAL_SECONDS);
    ui::DDX_Text(dx, IDC_POP_PORT, m_nPopPort);
    ui::DDV_MinMaxUInt(dx, m_nPopPort, 1, 65535);
}
