#pragma once
// The toolkit over Qt Widgets: drawing objects by handle, the program's pictures,
// the cursor over a control, and modal dialogs built from their template descriptions.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "shell/qt/TrayPresence.h"
#include "ui/Toolkit.h"

namespace shell_qt {

class QtSheetWindow;
class QtWindow;

class QtToolkit final : public ui::Toolkit {
public:
    // applicationName captions the framework's own messages (data exchange refusals).
    explicit QtToolkit(std::string applicationName);
    ~QtToolkit() override;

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
    int DoModalSheet(ui::CPropertySheet& sheet, ui::WindowHost* owner) override;
    bool BringSheetToFront() override;
    void PostToUiThread(std::function<void()> call) override;
    int MessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    // A message box over parent (none for one of its own), with the styles' icon and
    // buttons; a message without a caption carries the program's name.
    int RunMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type);

    // What the handles stand for, for the windows of this toolkit. A brush that paints
    // nothing, or none at all, gives nullopt-like answers through the flags.
    struct Brush {
        bool null = false;
        QColor color;
    };
    const Brush* BrushOf(ui::BrushHandle brush) const;
    QFont FontOf(ui::FontHandle font) const;  // the application's font for an unknown handle
    QIcon IconOf(ui::IconHandle icon) const;
    QPixmap BitmapOf(ui::BitmapHandle bitmap);  // read from its resource when first drawn
    // The font of a dialog template ("MS Sans Serif" and its kin become the desktop's
    // own sans-serif family, at the template's size in points).
    static QFont DialogFont(const std::string& face, int points);
    // A dialog unit's base: the font's average character width as the dialog manager
    // measures it (the 52 letters' width / 26, rounded up by half) and its height; each
    // at least 1. Four horizontal and eight vertical dialog units make one of each.
    static QSize DialogBase(const QFont& font);
    static QColor ToQColor(ui::Color color);

    // Lets go of what drawing left behind, once a window that showed is hidden: the font
    // engines (FreeType keeps each font file mapped, with the glyphs it loaded), the
    // bitmaps read, and the heap they leave free. The fonts and the bitmaps' handles
    // stay; what they need is made again when they are next measured or drawn.
    void ReleaseDrawingCaches();

    // The control whose cursor query is being answered: SetCursor applies to it.
    void BeginCursorQuery(QWidget* control) { m_cursorTarget = control; }
    void EndCursorQuery() { m_cursorTarget = nullptr; }

    const std::string& ApplicationName() const { return m_applicationName; }

    // Called with each window made by DoModal once its dialog's OnInitDialog has run and
    // before its modal loop starts; tests drive the window from here.
    std::function<void(QtWindow&)> onWindowReady;
    std::function<void(QtSheetWindow&)> onSheetReady;
    // Whether the desktop has a tray that shows icons now; tests answer for the desktop.
    std::function<bool()> trayShowsIcons = TrayShowsIcons;

private:
    std::string m_applicationName;
    std::map<ui::BrushHandle, Brush> m_brushes;
    std::map<ui::FontHandle, QFont> m_fonts;
    std::map<ui::IconHandle, QIcon> m_icons;       // by resource id, shared
    std::map<ui::CursorHandle, std::optional<QCursor>> m_cursors;  // shared, read when first set
    struct Bitmap {
        int resourceId = 0;
        QPixmap picture;  // none until drawn
    };
    std::map<ui::BitmapHandle, Bitmap> m_bitmaps;
    std::uintptr_t m_nextHandle = 0x1000;
    QPointer<QWidget> m_cursorTarget;
    std::vector<QtSheetWindow*> m_sheets;  // the sheets running modally, the newest last
};

}  // namespace shell_qt
