#pragma once
// The window of one bound control, recording what its control object asked of it.
// The capture is shared by every control of a test through one FakeCapture, as the
// mouse capture is one per thread.
#include <vector>

#include "ui/Control.h"

struct FakeCapture {
    const void* holder = nullptr;  // the control window that holds the capture
};

class FakeControlHost final : public ui::ControlHost {
public:
    explicit FakeControlHost(FakeCapture& capture, ui::WindowHandle handle = 0x2000)
        : m_capture(capture), m_handle(handle) {}

    ui::WindowHandle Handle() const override { return m_handle; }
    void Redraw() override { ++redraws; }
    void SetFont(ui::FontHandle font, bool redraw) override
    {
        fonts.push_back(font);
        fontRedraws.push_back(redraw);
    }
    bool HasOwner() const override { return hasOwner; }
    bool HasCapture() const override { return m_capture.holder == this; }
    void SetCapture() override { m_capture.holder = this; }
    void ReleaseCapture() override { m_capture.holder = nullptr; }
    void SetImage(ui::BitmapHandle bitmap) override { images.push_back(bitmap); }

    bool hasOwner = true;
    int redraws = 0;
    std::vector<ui::FontHandle> fonts;
    std::vector<bool> fontRedraws;
    std::vector<ui::BitmapHandle> images;

private:
    FakeCapture& m_capture;
    ui::WindowHandle m_handle;
};

// The device context of one colour query.
class FakeDeviceContext final : public ui::DeviceContext {
public:
    void SetTextColor(ui::Color color) override { textColor = color; }
    void SetBackgroundTransparent() override { transparent = true; }
    void SetBackgroundColor(ui::Color color) override { backColor = color; }

    ui::Color textColor = 0xDEAD;
    bool transparent = false;
    ui::Color backColor = 0xDEAD;  // not set
};
