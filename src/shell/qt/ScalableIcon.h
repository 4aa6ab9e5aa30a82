#pragma once
// An icon drawn from an SVG picture at the size and scale it is asked for, so that it is
// sharp in a tray of any size and on a screen of any scale.
#include <QIcon>
#include <QString>

namespace shell_qt {

// The icon of the SVG file (a Qt resource path will do); a null icon when the file is
// missing or not an SVG picture.
QIcon ScalableIcon(const QString& svgFile);

}  // namespace shell_qt
