/*
 * Renders SVG bytes held in memory into pixmaps at whatever size is requested, instead of scaling
 * one stored bitmap. ScalableIcon reads and validates the file once, then hands the bytes to an
 * engine that the returned QIcon owns. Painting goes through pixmap(), which parses the SVG again
 * on every call, so the engine keeps no rendered state.
 */
#include "shell/qt/ScalableIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace shell_qt {

namespace {

// The sizes named to those who ask which there are: a StatusNotifierItem host receives
// the icon as pictures of these sizes, for trays at 1x and 2x.
const int kNamedSizes[] = {16, 22, 24, 32, 44, 48, 64};

class ScalableIconEngine final : public QIconEngine {
public:
    explicit ScalableIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rect is in logical units, so it is multiplied by the device's ratio: a 22x22 rect at
        // ratio 2 renders 44x44 pixels and stays sharp.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(m_svg);
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        if (mode == QIcon::Disabled) {
            // As Qt dims a disabled icon: grey, half transparent.
            QImage grey = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < grey.height(); ++y)
                for (int x = 0; x < grey.width(); ++x) {
                    QColor c = grey.pixelColor(x, y);
                    // Grayscale8 carries no alpha, so the shape comes from the coloured image: an
                    // opaque 255 becomes 127 and a transparent 0 stays 0.
                    c.setAlpha(image.pixelColor(x, y).alpha() / 2);
                    grey.setPixelColor(x, y, c);
                }
            image = grey;
        }
        return QPixmap::fromImage(image);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : kNamedSizes)
            sizes << QSize(size, size);
        return sizes;
    }

    QIconEngine* clone() const override { return new ScalableIconEngine(m_svg); }
    QString key() const override { return "quillbox-svg"; }

private:
    QByteArray m_svg;
};

}  // namespace

QIcon ScalableIcon(const QString& svgFile)
{
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    const QByteArray svg = file.readAll();
    // Checked here because the engine has no way to report bad data later; it would just draw
    // nothing.
    if (!QSvgRenderer(svg).isValid())
        return QIcon();
    return QIcon(new ScalableIconEngine(svg));
}

}  // namespace shell_qt
