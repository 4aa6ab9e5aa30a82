/*
 * Every call tests the bound pointer before forwarding, so a dialog may call these before binding.
 */
#include "ui/ComboBox.h"

namespace ui {

int CComboBox::AddString(const std::string& text)
{
    return m_pCombo != nullptr ? m_pCombo->AddString(text) : COMBO_NONE;
}

int CComboBox::GetCount() const { return m_pCombo != nullptr ? m_pCombo->GetCount() : 0; }

int CComboBox::GetCurSel() const { return m_pCombo != nullptr ? m_pCombo->GetCurSel() : COMBO_NONE; }

// An unbound box and an index outside the items both give COMBO_NONE, so callers cannot tell them
// apart.
int CComboBox::SetCurSel(int index) { return m_pCombo != nullptr ? m_pCombo->SetCurSel(index) : COMBO_NONE; }

void CComboBox::ResetContent()
{
    if (m_pCombo != nullptr)
        m_pCombo->ResetContent();
}

}  // namespace ui
