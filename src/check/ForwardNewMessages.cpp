#include "app/MainDlg.h"
#include "mail/PopSession.h"

// Placeholder until the forwarding pass is written.
void CMainDlg::ForwardNewMessages(CPopSession&, int) {}
