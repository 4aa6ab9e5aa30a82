// Writes the program's icon file as a PNG for the desktop's icon theme:
//     quillbox_icon_export ICON.ico OUT.png
// A missing or unreadable icon file gives a plain envelope of the same size.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QImage image = QImageReader(QString::fromLocal8Bit(argv[1])).read();
    if (image.isNull()) {
        image = QImage(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(Qt::black);
        p.setBrush(QColor(192, 192, 192));
        p.drawRect(2, 8, 27, 16);
        p.drawLine(2, 8, 16, 16);
        p.drawLine(29, 8, 16, 16);
    }
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
