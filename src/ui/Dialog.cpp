/*
 * Runs each exchange on a fresh CDataExchange, so an earlier refusal does not block the next
 * attempt; derived dialogs supply DoDataExchange.
 */
#include "ui/Dialog.h"

#include "ui/DataExchange.h"
#include "ui/Window.h"

namespace ui {

bool Dialog::UpdateData(bool saveAndValidate)
{
    if (m_pWnd == nullptr)
        return false;
    CDataExchange dx(*m_pWnd, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void Dialog::DoDataExchange(CDataExchange&) {}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

}  // namespace ui
