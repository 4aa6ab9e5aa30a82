#include "controls/HoverBitmap.h"

CHoverBitmap::CHoverBitmap(ui::Toolkit& toolkit) : m_toolkit(toolkit)
{
    m_hNormalBitmap = m_toolkit.LoadBitmapResource(IDB_HOVER_NORMAL);
    m_hHotBitmap = m_toolkit.LoadBitmapResource(IDB_HOVER_HOT);
}

// The control does not own an image handed to it with SetImage, so both are ours.
CHoverBitmap::~CHoverBitmap()
{
    m_toolkit.DeleteBitmap(m_hNormalBitmap);
    m_toolkit.DeleteBitmap(m_hHotBitmap);
}

void CHoverBitmap::OnMouseMove()
{
    if (m_pWnd == nullptr)
        return;
    if (m_toolkit.HasActiveWindow() && m_pWnd->HasOwner() && !m_pWnd->HasCapture()) {
        m_pWnd->SetCapture();
        m_pWnd->SetImage(m_hHotBitmap);
    } else {
        m_pWnd->ReleaseCapture();
        m_pWnd->SetImage(m_hNormalBitmap);
    }
}

bool CHoverBitmap::OnSetCursor()
{
    m_toolkit.SetCursor(m_toolkit.LoadCursorResource(IDC_POINTING_HAND));
    return true;
}
