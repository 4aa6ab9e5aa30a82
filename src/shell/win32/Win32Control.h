#pragma once
// The window of a bound control: subclassed so that the object of ours answers its
// cursor and mouse messages; the colour query reaches it through the parent.
#include <windows.h>

#include "ui/Control.h"

namespace shell_win32 {

class Win32Control final : public ui::ControlHost {
public:
    Win32Control(HWND hwnd, ui::Control& control);
    ~Win32Control() override;
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    ui::Control& Object() const { return m_control; }

    ui::WindowHandle Handle() const override;
    void Redraw() override;
    void SetFont(ui::FontHandle font, bool redraw) override;
    bool HasOwner() const override;
    bool HasCapture() const override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetImage(ui::BitmapHandle bitmap) override;

private:
    static LRESULT CALLBACK SubclassProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR self);
    HWND m_hwnd;
    ui::Control& m_control;
    bool m_subclassed = false;
    bool m_hasLastMove = false;
    LPARAM m_lastMove = 0;  // client coordinates of the last move passed on
};

// The device context of a WM_CTLCOLORSTATIC query.
class Win32DeviceContext final : public ui::DeviceContext {
public:
    explicit Win32DeviceContext(HDC dc) : m_dc(dc) {}
    void SetTextColor(ui::Color color) override { ::SetTextColor(m_dc, color); }
    void SetBackgroundTransparent() override { ::SetBkMode(m_dc, TRANSPARENT); }
    void SetBackgroundColor(ui::Color color) override { ::SetBkColor(m_dc, color); }

private:
    HDC m_dc;
};

}  // namespace shell_win32
