#include "app/MainDlg.h"

CMainDlg::CMainDlg(const MainDlgServices& services) : m_services(services) {}

CMainDlg::~CMainDlg() = default;
