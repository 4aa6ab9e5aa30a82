#pragma once
// The program's pictures by resource id, from the same files the Windows resources and
// the icon theme are made of (built into the program as Qt resources): icons 128 and 129
// from their SVG drawings, bitmaps 133 and 135, cursor 136. A picture whose file the
// build did not find is drawn plainly instead, so the program still shows something.
#include <QCursor>
#include <QIcon>
#include <QPixmap>

namespace shell_qt {

QIcon ArtworkIcon(int resourceId);
QPixmap ArtworkBitmap(int resourceId);
QCursor ArtworkCursor(int resourceId);

}  // namespace shell_qt
