/*
 * Keeps one brush and one font, made through the toolkit, and replaces the handle when the colours
 * or the font style change. The setters work with or without a window: they store the values and
 * rebuild the handle first, and touch m_pWnd only when it is set. OnCtlColor then supplies the
 * stored colours and the current brush.
 */
#include "controls/ColorLabel.h"

CColorLabel::CColorLabel(ui::Toolkit& toolkit) : m_toolkit(toolkit)
{
    m_hBrush = m_toolkit.CreateSolidBrush(m_crBack);
    m_logFont = m_toolkit.DefaultGuiFont();
    m_font = m_toolkit.CreateFont(m_logFont);
}

CColorLabel::~CColorLabel()
{
    if (m_font != 0)
        m_toolkit.DeleteFont(m_font);
    if (m_hBrush != 0)
        m_toolkit.DeleteBrush(m_hBrush);
}

void CColorLabel::SetColors(ui::Color text, ui::Color back)
{
    m_crText = text;
    m_crBack = back;
    if (m_hBrush != 0)
        m_toolkit.DeleteBrush(m_hBrush);
    m_hBrush = m_bTransparent ? m_toolkit.CreateNullBrush() : m_toolkit.CreateSolidBrush(m_crBack);
    if (m_pWnd != nullptr)
        m_pWnd->Redraw();
}

void CColorLabel::SetFontStyle(int height, bool bold, bool italic, bool underline)
{
    m_logFont.lfHeight = height;
    m_logFont.lfWeight = bold ? ui::FONT_WEIGHT_BOLD : ui::FONT_WEIGHT_NORMAL;
    m_logFont.lfItalic = italic ? 1 : 0;
    m_logFont.lfUnderline = underline ? 1 : 0;
    if (m_font != 0)
        m_toolkit.DeleteFont(m_font);
    m_font = m_toolkit.CreateFont(m_logFont);
    if (m_pWnd != nullptr)
        m_pWnd->SetFont(m_font, true);
}

void CColorLabel::SetCursorResource(unsigned id)
{
    // Masked before the zero test, so 0x10000 counts as 0 and removes the cursor.
    const int resource = static_cast<int>(id & 0xFFFF);
    m_hCursor = resource == 0 ? 0 : m_toolkit.LoadCursorResource(resource);
}

bool CColorLabel::OnSetCursor()
{
    if (m_hCursor == 0)
        return false;
    m_toolkit.SetCursor(m_hCursor);
    return true;
}

ui::BrushHandle CColorLabel::OnCtlColor(ui::DeviceContext& dc)
{
    dc.SetTextColor(m_crText);
    if (m_bTransparent)
        dc.SetBackgroundTransparent();
    else
        dc.SetBackgroundColor(m_crBack);
    // The label keeps ownership: the brush lasts until the next SetColors or the destructor
    // deletes it.
    return m_hBrush;
}
