#include "shell/qt/Artwork.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "shell/qt/ScalableIcon.h"

namespace shell_qt {

namespace {

// The file of each resource, inside the ":/artwork" resource folder.
const char* FileOf(int resourceId)
{
    switch (resourceId) {
    case 128: return ":/artwork/icons/idle.ico";
    case 129: return ":/artwork/icons/newmail.ico";
    case 130: return ":/artwork/icons/error.ico";
    case 133: return ":/artwork/bitmaps/home.bmp";
    case 135: return ":/artwork/bitmaps/home-hot.bmp";
    case 136: return ":/artwork/cursors/hand.cur";
    default: return nullptr;
    }
}

QByteArray ReadFile(int resourceId)
{
    const char* name = FileOf(resourceId);
    if (name == nullptr)
        return QByteArray();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A cursor file is an icon file with type word 2 whose first entry keeps the hot spot
// where an icon keeps its planes and bit count. Read as an icon, it gives the picture.
// The reader is told the format: guessing it would load every image plugin there is.
QImage ReadImage(int resourceId, QPoint* hotSpot = nullptr)
{
    QByteArray bytes = ReadFile(resourceId);
    if (bytes.isEmpty())
        return QImage();
    const auto word = [&bytes](int at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    if (bytes.size() >= 22 && word(0) == 0 && word(2) == 2) {
        if (hotSpot != nullptr)
            *hotSpot = QPoint(word(10), word(12));
        bytes[2] = 1;
        bytes[10] = 1;  // planes
        bytes[11] = 0;
        bytes[12] = 0;  // bit count: taken from the bitmap header
        bytes[13] = 0;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray(FileOf(resourceId)).endsWith(".bmp") ? "bmp" : "ico");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// A plain envelope (icons), a framed square (bitmaps): the stand-ins for missing files.
QImage StandIn(int resourceId, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const bool mail = resourceId == 129 || resourceId == 135;
    p.setPen(Qt::black);
    p.setBrush(mail ? QColor(255, 255, 0) : QColor(192, 192, 192));
    if (size <= 32) {
        p.drawRect(2, 8, size - 5, size - 16);
        p.drawLine(2, 8, size / 2, size / 2);
        p.drawLine(size - 3, 8, size / 2, size / 2);
    } else {
        p.drawRect(0, 0, size - 1, size - 1);
    }
    return image;
}

}  // namespace

QIcon ArtworkIcon(int resourceId)
{
    // The icons' drawings as the icon theme has them, sharp at every size and scale.
    const char* drawing = resourceId == 128   ? ":/artwork/icons/hicolor/scalable/apps/quillbox.svg"
                          : resourceId == 129 ? ":/artwork/icons/hicolor/scalable/status/quillbox-newmail.svg"
                          : resourceId == 130 ? ":/artwork/icons/hicolor/scalable/status/quillbox-error.svg"
                                              : nullptr;
    if (drawing != nullptr) {
        const QIcon icon = ScalableIcon(drawing);
        if (!icon.isNull())
            return icon;
    }
    QImage image = ReadImage(resourceId);
    if (image.isNull())
        image = StandIn(resourceId, 32);
    return QIcon(QPixmap::fromImage(image));
}

QPixmap ArtworkBitmap(int resourceId)
{
    QImage image = ReadImage(resourceId);
    if (image.isNull())
        image = StandIn(resourceId, 85);
    return QPixmap::fromImage(image);
}

QCursor ArtworkCursor(int resourceId)
{
    QPoint hotSpot(13, 1);  // the fingertip of the program's hand
    const QImage image = ReadImage(resourceId, &hotSpot);
    if (image.isNull())
        return QCursor(Qt::PointingHandCursor);
    return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

}  // namespace shell_qt
