// The tray menu's settings and journal commands until the settings sheet and the
// journal viewer exist; the step that brings them replaces this file.
#include "app/MainDlg.h"

void CMainDlg::ShowSettings() {}

void CMainDlg::ShowJournal() {}
