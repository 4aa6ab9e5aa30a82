// The main window's members that hand the check cycle over to the first mailbox of the
// monitor, by the names the program is known by (the others are in MainDlg.h).
#include "app/MainDlg.h"

void CMainDlg::ForwardNewMessages(CMailboxSession& pop, int count) { m_monitor.NewCheck(0).ForwardNewMessages(pop, count); }
