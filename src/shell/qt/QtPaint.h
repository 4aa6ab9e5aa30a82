#pragma once
// Painting of one of our windows with a QPainter, and the off-screen image a paint
// handler draws into before it reaches the screen in one copy.
#include <memory>

#include <QImage>
#include <QPainter>

#include "ui/Paint.h"

namespace shell_qt {

class QtToolkit;

class QtOffscreenImage final : public ui::OffscreenImage {
public:
    QtOffscreenImage(int width, int height);
    void FillSolidRect(const ui::Rect& rect, ui::Color color) override;
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};

// Paints on target, which is the widget of the paint event being handled; without one
// (a paint asked for outside a paint event) it paints into an image that nobody sees.
class QtPaintContext final : public ui::PaintContext {
public:
    QtPaintContext(QtToolkit& toolkit, QWidget* target);
    ~QtPaintContext() override;

    void EraseIconBackground() override;
    ui::Size SystemIconSize() const override;
    void DrawIcon(int x, int y, ui::IconHandle icon) override;
    std::unique_ptr<ui::OffscreenImage> CreateOffscreenImage(int width, int height) override;
    void CopyToScreen(const ui::OffscreenImage& image, int width, int height) override;

private:
    QtToolkit& m_toolkit;
    QWidget* m_target;
    QImage m_nowhere;
    QPainter m_painter;
};

}  // namespace shell_qt
