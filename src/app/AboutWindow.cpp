// The main window's About face: the label appearance, the gradient and the three
// clickable controls.
#include <memory>

#include "app/BuildConstants.h"
#include "app/MainDlg.h"
#include "ui/MulDiv.h"

namespace {

const ui::Color kBlue = 0x00FF0000;
const ui::Color kWhite = 0x00FFFFFF;
const ui::Color kBlack = 0x00000000;

// STN_CLICKED: the notification code of a click on a static control.
const int kClicked = 0;

struct LabelAppearance {
    CColorLabel CMainDlg::*label;
    bool transparent;
    ui::Color text;
    ui::Color back;
    int height;
    bool bold, italic, underline;
    unsigned cursor;  // 0 for none
};

}  // namespace

ui::Color GradientRowColor(int y, int height)
{
    const int blue = 255 - ui::MulDiv(y, 255, height);
    return static_cast<ui::Color>(blue) << 16;
}

void CMainDlg::SetUpLabels()
{
    // In this order; a transparent label gets its flag before SetColors chooses its brush.
    static const LabelAppearance rows[] = {
        {&CMainDlg::m_lblTitle, true, kBlue, kBlack, 36, true, true, false, 0},
        {&CMainDlg::m_lblSource, true, kBlue, kBlack, 14, true, false, true, IDC_POINTING_HAND},
        {&CMainDlg::m_lblClose, false, kWhite, kBlue, 14, true, false, false, IDC_POINTING_HAND},
        {&CMainDlg::m_lblNotice, true, kBlue, kBlue, 14, true, false, false, 0},
    };
    for (const LabelAppearance& row : rows) {
        CColorLabel& label = this->*row.label;
        if (row.transparent)
            label.m_bTransparent = 1;
        label.SetColors(row.text, row.back);
        label.SetFontStyle(row.height, row.bold, row.italic, row.underline);
        if (row.cursor != 0)
            label.SetCursorResource(row.cursor);
    }
}

bool CMainDlg::OnPaint()
{
    if (m_pWnd->IsIconic()) {
        std::unique_ptr<ui::PaintContext> dc = m_pWnd->BeginPaint();
        dc->EraseIconBackground();
        const ui::Size icon = dc->SystemIconSize();
        const ui::Rect client = m_pWnd->GetClientRect();
        dc->DrawIcon((client.Width() - icon.cx + 1) / 2, (client.Height() - icon.cy + 1) / 2, m_hMailIcon);
        return true;
    }

    std::unique_ptr<ui::PaintContext> dc = m_pWnd->BeginPaint();
    const ui::Rect client = m_pWnd->GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (w <= 0 || h <= 0)
        return true;  // no client area: nothing to fill, nothing to copy
    // Drawn off-screen one row at a time, then copied in one block.
    std::unique_ptr<ui::OffscreenImage> image = dc->CreateOffscreenImage(w, h);
    for (int y = 0; y < h; ++y)
        image->FillSolidRect({0, y, w, y + 1}, GradientRowColor(y, h));
    dc->CopyToScreen(*image, w, h);
    return true;
}

bool CMainDlg::OnCommand(int id, int notifyCode)
{
    if (notifyCode != kClicked)
        return false;
    switch (id) {
    case IDC_HOME_PICTURE:
        OnLogoClick();
        return true;
    case IDC_SOURCE_LINK:
        OnSourceClick();
        return true;
    case IDC_CLOSE:
        OnCloseClick();
        return true;
    default:
        return false;
    }
}

void CMainDlg::OnLogoClick() { m_services.desktop.ShellOpen(HOME_PAGE_URL, platform::SHOW_MAXIMIZED); }

void CMainDlg::OnSourceClick() { m_services.desktop.ShellOpen(SOURCE_ARCHIVE_URL, platform::SHOW_MINIMIZE); }

void CMainDlg::OnCloseClick() { m_pWnd->Show(false); }
