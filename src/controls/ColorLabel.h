#pragma once
// A static text control that paints its text in a colour of its own, over a background
// colour of its own or over nothing, in a font derived from the default GUI font, and
// that can show a cursor of its own while the mouse is over it.
#include "ui/Control.h"
#include "ui/Toolkit.h"
#include "ui/Types.h"

class CColorLabel : public ui::Control {
public:
    explicit CColorLabel(ui::Toolkit& toolkit);
    ~CColorLabel() override;
    CColorLabel(const CColorLabel&) = delete;
    CColorLabel& operator=(const CColorLabel&) = delete;

    // Stores both colours, replaces the background brush (one that paints nothing while
    // m_bTransparent is set) and repaints the label at once.
    void SetColors(ui::Color text, ui::Color back);
    // Rebuilds the font with these attributes, the rest as the default GUI font's, and applies it.
    void SetFontStyle(int height, bool bold, bool italic, bool underline);
    // The cursor resource shown over the label; only the low 16 bits count, 0 removes it.
    void SetCursorResource(unsigned id);

    bool OnSetCursor() override;
    ui::BrushHandle OnCtlColor(ui::DeviceContext& dc) override;

    // No background and a transparent text background; set it before SetColors, which
    // reads it to choose the brush.
    int m_bTransparent = 0;

    // What the label holds, for its owner's tests.
    ui::Color TextColor() const { return m_crText; }
    ui::Color BackColor() const { return m_crBack; }
    const ui::LogFont& FontDescription() const { return m_logFont; }

private:
    ui::Toolkit& m_toolkit;
    ui::CursorHandle m_hCursor = 0;
    ui::FontHandle m_font = 0;
    ui::LogFont m_logFont;
    ui::Color m_crText = 0;
    ui::Color m_crBack = 0xC0C0C0;
    ui::BrushHandle m_hBrush = 0;
};
