/*
 * Draws through one QPainter that is begun in the context's constructor, on the target widget or
 * on a one-pixel image, and ended in its destructor. A handler can fill rectangles in an
 * off-screen image first; CopyToScreen then puts that image's top-left part at the target's
 * origin, unscaled.
 */
#include "shell/qt/QtPaint.h"

#include <QWidget>

#include "shell/qt/QtToolkit.h"

namespace shell_qt {

namespace {

const int kSystemIconSize = 32;  // SM_CXICON, SM_CYICON

}  // namespace

// A width or height of zero or less becomes 1, since QImage would otherwise be null and no painter
// could begin on it.
QtOffscreenImage::QtOffscreenImage(int width, int height)
    : m_image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
{
    m_image.fill(Qt::black);
}

void QtOffscreenImage::FillSolidRect(const ui::Rect& rect, ui::Color color)
{
    QPainter painter(&m_image);
    painter.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), QtToolkit::ToQColor(color));
}

QtPaintContext::QtPaintContext(QtToolkit& toolkit, QWidget* target) : m_toolkit(toolkit), m_target(target)
{
    if (target != nullptr) {
        m_painter.begin(target);
    } else {
        m_nowhere = QImage(1, 1, QImage::Format_RGB32);
        m_painter.begin(&m_nowhere);
    }
}

QtPaintContext::~QtPaintContext() { m_painter.end(); }

void QtPaintContext::EraseIconBackground()
{
    // Without a target there is no palette or area to take, so nothing is erased.
    if (m_target != nullptr)
        m_painter.fillRect(m_target->rect(), m_target->palette().window());
}

ui::Size QtPaintContext::SystemIconSize() const { return {kSystemIconSize, kSystemIconSize}; }

void QtPaintContext::DrawIcon(int x, int y, ui::IconHandle icon)
{
    m_painter.drawPixmap(x, y, m_toolkit.IconOf(icon).pixmap(kSystemIconSize, kSystemIconSize));
}

std::unique_ptr<ui::OffscreenImage> QtPaintContext::CreateOffscreenImage(int width, int height)
{
    return std::make_unique<QtOffscreenImage>(width, height);
}

void QtPaintContext::CopyToScreen(const ui::OffscreenImage& image, int width, int height)
{
    // An image of another class is passed over without drawing.
    const auto* offscreen = dynamic_cast<const QtOffscreenImage*>(&image);
    if (offscreen != nullptr)
        m_painter.drawImage(QPoint(0, 0), offscreen->Image(), QRect(0, 0, width, height));
}

}  // namespace shell_qt
