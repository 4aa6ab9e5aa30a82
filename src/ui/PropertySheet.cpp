/*
 * Keeps what a sheet is made with and leaves running it, under its owner window, to the toolkit.
 */
#include "ui/PropertySheet.h"

#include <utility>

#include "ui/Toolkit.h"

namespace ui {

CPropertySheet::CPropertySheet(std::string caption, WindowHost* parent, int startPage)
    : m_strCaption(std::move(caption)), m_pParent(parent), m_nStartPage(startPage)
{
}

int CPropertySheet::DoModal(Toolkit& toolkit) { return toolkit.DoModalSheet(*this, m_pParent); }

}  // namespace ui
