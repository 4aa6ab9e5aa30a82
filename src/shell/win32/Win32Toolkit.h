#pragma once
// The toolkit over USER and GDI: drawing objects, the program's own resources and
// modal dialogs built from their template descriptions.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "ui/Toolkit.h"

namespace shell_win32 {

class Win32Toolkit final : public ui::Toolkit {
public:
    // instance: the module whose resources the program uses; applicationName captions
    // the framework's own messages (data exchange refusals).
    Win32Toolkit(HINSTANCE instance, std::string applicationName);
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    ui::BrushHandle CreateSolidBrush(ui::Color color) override;
    ui::BrushHandle CreateNullBrush() override;
    void DeleteBrush(ui::BrushHandle brush) override;
    ui::LogFont DefaultGuiFont() override;
    ui::FontHandle CreateFont(const ui::LogFont& description) override;
    void DeleteFont(ui::FontHandle font) override;
    ui::IconHandle LoadIconResource(int resourceId) override;
    ui::CursorHandle LoadCursorResource(int resourceId) override;
    void SetCursor(ui::CursorHandle cursor) override;
    ui::BitmapHandle LoadBitmapResource(int resourceId) override;
    void DeleteBitmap(ui::BitmapHandle bitmap) override;
    bool HasActiveWindow() override;
    int DoModal(ui::Dialog& dialog, ui::WindowHost* owner) override;
    int DoModalSheet(ui::CPropertySheet& sheet, ui::WindowHost* owner) override;  // PropertySheet.cpp
    bool BringSheetToFront() override;                                            // PropertySheet.cpp
    void PostToUiThread(std::function<void()> call) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;  // Win32Window.cpp

    HINSTANCE Instance() const { return m_instance; }
    const std::string& ApplicationName() const { return m_applicationName; }
    // The small picture of an icon that LoadIconResource gave (the tray's and the
    // caption's size, SM_CXSMICON, which grows with the screen's scale), from the same
    // resource; the icon itself when it is not one of ours.
    HICON SmallIconOf(ui::IconHandle icon);

private:
    static LRESULT CALLBACK PostedCallsProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPostedCalls();

    HINSTANCE m_instance;
    std::string m_applicationName;
    // A message-only window of the UI thread: a message posted to it wakes whichever
    // message loop runs there, and it runs the calls queued meanwhile.
    HWND m_postedCalls = nullptr;
    std::mutex m_postedMutex;
    std::deque<std::function<void()>> m_posted;
    std::map<ui::IconHandle, int> m_iconResources;  // shared icons and their resource ids
    // Where the window of each sheet running modally is kept once it is made (null until
    // then), the newest last.
    std::vector<const HWND*> m_sheets;
};

}  // namespace shell_win32
