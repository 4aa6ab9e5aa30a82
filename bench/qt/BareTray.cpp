// The floor of the footprint benchmark: a Qt Widgets program that does nothing but show
// an icon in the tray, as little as Qt lets a tray program be.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QPixmap picture(22, 22);
    picture.fill(Qt::darkBlue);
    QSystemTrayIcon icon{QIcon(picture)};
    icon.setToolTip("bare tray");
    icon.show();
    return application.exec();
}
