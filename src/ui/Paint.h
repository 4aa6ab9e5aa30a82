#pragma once
// What a paint handler draws with between the begin and the end of painting.
#include <memory>

#include "ui/Types.h"

namespace ui {

// A bitmap compatible with the paint context, selected into a memory context of its
// own; both go when the object is destroyed.
class OffscreenImage {
public:
    virtual ~OffscreenImage() = default;
    virtual void FillSolidRect(const Rect& rect, Color color) = 0;
};

// Painting of one window: begun when the object is made, ended when it is destroyed.
class PaintContext {
public:
    virtual ~PaintContext() = default;
    // The minimised window's picture: WM_ICONERASEBKGND with this context, the system's
    // icon size, and the icon drawn at a point of the client area.
    virtual void EraseIconBackground() = 0;
    virtual Size SystemIconSize() const = 0;
    virtual void DrawIcon(int x, int y, IconHandle icon) = 0;
    // Off-screen drawing: an image of width x height pixels, later copied to (0, 0) of
    // the window with SRCCOPY.
    virtual std::unique_ptr<OffscreenImage> CreateOffscreenImage(int width, int height) = 0;
    virtual void CopyToScreen(const OffscreenImage& image, int width, int height) = 0;
};

}  // namespace ui
