#include "shell/qt/QtToolkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QApplication>
#include <QMessageBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "base/Utf8.h"
#include "shell/qt/Artwork.h"
#include "shell/qt/QtText.h"
#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtWindow.h"
#include "ui/Dialog.h"
#include "ui/Window.h"

namespace shell_qt {

namespace {

// The face names of the Windows dialog fonts, which no Linux desktop has.
bool IsWindowsDialogFace(const std::string& face)
{
    return face.empty() || face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "MS Shell Dlg 2" ||
           face == "Microsoft Sans Serif" || face == "Tahoma";
}

// Cursor handles are their resource ids above this, apart from the other handles.
const ui::CursorHandle kCursorHandleBase = 0x10000;

QString DesktopSansFamily() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); }

int LogicalDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dots per inch stands in when there is no screen to ask.
    return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

}  // namespace

QtToolkit::QtToolkit(std::string applicationName) : m_applicationName(std::move(applicationName)) {}

QtToolkit::~QtToolkit() = default;

ui::BrushHandle QtToolkit::CreateSolidBrush(ui::Color color)
{
    // Counting before use makes the first handle 0x1001. Numbers are not reused after a deletion,
    // so an old handle finds no entry instead of another object.
    const ui::BrushHandle handle = ++m_nextHandle;
    m_brushes[handle] = Brush{false, ToQColor(color)};
    return handle;
}

ui::BrushHandle QtToolkit::CreateNullBrush()
{
    const ui::BrushHandle handle = ++m_nextHandle;
    // The null brush has an entry of its own, so BrushOf can tell it from an unknown handle, which
    // gives nullptr.
    m_brushes[handle] = Brush{true, QColor()};
    return handle;
}

void QtToolkit::DeleteBrush(ui::BrushHandle brush) { m_brushes.erase(brush); }

ui::LogFont QtToolkit::DefaultGuiFont()
{
    // The Windows default GUI font is the dialog face at 8 points: so is ours.
    ui::LogFont font;
    font.lfHeight = -static_cast<std::int32_t>(std::lround(8.0 * LogicalDpi() / 72.0));
    font.lfWeight = ui::FONT_WEIGHT_NORMAL;
    font.lfCharSet = 1;  // DEFAULT_CHARSET
    const std::string family = FromQt(DesktopSansFamily());
    CutToBytes(family, sizeof font.lfFaceName - 1).copy(font.lfFaceName, sizeof font.lfFaceName - 1);
    return font;
}

ui::FontHandle QtToolkit::CreateFont(const ui::LogFont& description)
{
    // strnlen stops at the end of the array, so a name that fills it without a terminating zero is
    // not read beyond it.
    const std::string face(description.lfFaceName, strnlen(description.lfFaceName, sizeof description.lfFaceName));
    QFont font(IsWindowsDialogFace(face) ? DesktopSansFamily() : ToQt(face));
    // A negative height is the characters' own height, a positive one the cell's (the
    // characters and the room above them): the pixel size is scaled until the font's
    // line height matches. 0 is the default size.
    const int height = description.lfHeight;
    if (height < 0) {
        font.setPixelSize(-height);
    } else if (height > 0) {
        font.setPixelSize(height);
        // If a height of 16 first gives a line height of 19, the pixel size becomes 16 * 16 / 19 =
        // 13.47, rounded to 13.
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    } else {
        font.setPointSize(8);
    }
    // Weights are held to 100 to 900; zero or less leaves the font's own weight.
    if (description.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::min(900, std::max(100, int(description.lfWeight)))));
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    const ui::FontHandle handle = ++m_nextHandle;
    m_fonts[handle] = font;
    return handle;
}

void QtToolkit::DeleteFont(ui::FontHandle font) { m_fonts.erase(font); }

ui::IconHandle QtToolkit::LoadIconResource(int resourceId)
{
    if (resourceId <= 0)
        return 0;
    // The handle is the resource id itself, so a second load finds the icon already read.
    const ui::IconHandle handle = static_cast<ui::IconHandle>(resourceId);
    if (m_icons.find(handle) == m_icons.end())
        m_icons[handle] = ArtworkIcon(resourceId);
    return handle;
}

ui::CursorHandle QtToolkit::LoadCursorResource(int resourceId)
{
    if (resourceId <= 0)
        return 0;
    // The picture is read once the pointer first needs it: the window that asks shows
    // at start, but its cursor only under the pointer.
    const ui::CursorHandle handle = kCursorHandleBase + static_cast<ui::CursorHandle>(resourceId);
    // emplace leaves an existing entry alone, so a cursor already read is not lost when its
    // resource is loaded again. The empty optional means not yet read.
    m_cursors.emplace(handle, std::nullopt);
    return handle;
}

void QtToolkit::SetCursor(ui::CursorHandle cursor)
{
    // Takes effect only between BeginCursorQuery and EndCursorQuery; the target also turns null by
    // itself if the control is destroyed meanwhile.
    if (m_cursorTarget.isNull())
        return;
    const auto it = m_cursors.find(cursor);
    if (it == m_cursors.end()) {
        // An unknown handle, 0 among them, takes the control's own cursor away, so it shows its
        // parent's.
        m_cursorTarget->unsetCursor();
        return;
    }
    // Taking the base off gives the resource id back: 0x10005 reads resource 5.
    if (!it->second)
        it->second = ArtworkCursor(static_cast<int>(cursor - kCursorHandleBase));
    m_cursorTarget->setCursor(*it->second);
}

ui::BitmapHandle QtToolkit::LoadBitmapResource(int resourceId)
{
    // Unlike icons, each load gets its own handle and picture, so deleting one leaves another load
    // of the same resource intact.
    const ui::BitmapHandle handle = ++m_nextHandle;
    m_bitmaps[handle] = Bitmap{resourceId, QPixmap()};
    return handle;
}

void QtToolkit::DeleteBitmap(ui::BitmapHandle bitmap) { m_bitmaps.erase(bitmap); }

void QtToolkit::PostToUiThread(std::function<void()> call)
{
    // Queued to the application object, whose thread is the UI thread; every event loop
    // there runs it, and what the application has not run when it ends is dropped.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
}

int QtToolkit::MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    return RunMessageBox(nullptr, text, caption, type);
}

int QtToolkit::RunMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned type)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & 0xF0) {
    case ui::MSGBOX_ICONERROR: icon = QMessageBox::Critical; break;
    case ui::MSGBOX_ICONWARNING: icon = QMessageBox::Warning; break;
    case 0x20: icon = QMessageBox::Question; break;  // MB_ICONQUESTION
    case ui::MSGBOX_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
    }
    const bool okCancel = (type & 0xF) == 1;  // MB_OKCANCEL
    const QString title = ToQt(caption.empty() ? m_applicationName : caption);
    QMessageBox box(icon, title, ToQt(text), okCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                    parent);
    // Plain text always: a message may carry what a server or a file name says, which
    // must show as written and never be read as markup.
    box.setTextFormat(Qt::PlainText);
    if (type & ui::MSGBOX_SYSTEMMODAL) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return box.exec() == QMessageBox::Cancel ? ui::ID_CANCEL : ui::ID_OK;
}

bool QtToolkit::HasActiveWindow() { return QApplication::activeWindow() != nullptr; }

int QtToolkit::DoModal(ui::Dialog& dialog, ui::WindowHost* owner)
{
    // A page's dialog is its sheet's.
    QtWindow* ownerWindow = dynamic_cast<QtWindow*>(owner);
    // An owner that is null or not a QtWindow leaves the dialog without a parent; otherwise
    // window() climbs from the owner's widget to its top-level one.
    QtWindow window(*this, dialog, ownerWindow != nullptr ? ownerWindow->Widget()->window() : nullptr);
    // The dialog has its host before Initialise runs, since its own code may need it during setup.
    dialog.Attach(window);
    window.Initialise();
    // A dialog that ended itself during setup skips both the callback and the loop, but is still
    // destroyed and detached below.
    if (!window.Ended()) {
        if (onWindowReady)
            onWindowReady(window);
        window.RunModalLoop();
    }
    // Destroyed before Detach, so the dialog still has its host while its window goes down.
    window.Destroy();
    dialog.Detach();
    return window.Result();
}

int QtToolkit::DoModalSheet(ui::CPropertySheet& sheet, ui::WindowHost* owner)
{
    QtWindow* ownerWindow = dynamic_cast<QtWindow*>(owner);
    QtSheetWindow window(*this, sheet, ownerWindow != nullptr ? ownerWindow->Widget() : nullptr);
    window.Initialise();
    if (!window.Ended()) {
        m_sheets.push_back(&window);
        if (onSheetReady)
            onSheetReady(window);
        window.RunModalLoop();
        m_sheets.pop_back();
    }
    window.Destroy();
    return window.Result();
}

bool QtToolkit::BringSheetToFront()
{
    if (m_sheets.empty())
        return false;
    // The sheet, then what is open over it (a mailbox's dialog, a message box), which
    // keeps the input.
    QWidget* sheet = m_sheets.back()->Widget()->window();
    QWidget* over = QApplication::activeModalWidget();
    for (QWidget* window : {sheet, over}) {
        if (window == nullptr || !window->isVisible())
            continue;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    return true;
}

const QtToolkit::Brush* QtToolkit::BrushOf(ui::BrushHandle brush) const
{
    const auto it = m_brushes.find(brush);
    // The pointer leads into the map and holds until that brush is deleted; adding other brushes
    // does not move it.
    return it == m_brushes.end() ? nullptr : &it->second;
}

QFont QtToolkit::FontOf(ui::FontHandle font) const
{
    const auto it = m_fonts.find(font);
    return it == m_fonts.end() ? QApplication::font() : it->second;
}

QIcon QtToolkit::IconOf(ui::IconHandle icon) const
{
    const auto it = m_icons.find(icon);
    return it == m_icons.end() ? QIcon() : it->second;
}

QPixmap QtToolkit::BitmapOf(ui::BitmapHandle bitmap)
{
    const auto it = m_bitmaps.find(bitmap);
    if (it == m_bitmaps.end())
        return QPixmap();
    // A null picture means not yet read, or dropped by ReleaseDrawingCaches. If reading gives a
    // null one, the next call tries again.
    if (it->second.picture.isNull())
        it->second.picture = ArtworkBitmap(it->second.resourceId);
    return it->second.picture;
}

QFont QtToolkit::DialogFont(const std::string& face, int points)
{
    QFont font(IsWindowsDialogFace(face) ? DesktopSansFamily() : ToQt(face));
    // A size of zero or less becomes 8 points.
    font.setPointSize(points > 0 ? points : 8);
    return font;
}

QSize QtToolkit::DialogBase(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Whole-number division does the rounding: letters 340 pixels wide give 340 / 26 = 13 and (13
    // + 1) / 2 = 7, while 312 give 12 and then 6.
    return QSize(std::max(1, (letters / 26 + 1) / 2), std::max(1, metrics.height()));
}

void QtToolkit::ReleaseDrawingCaches()
{
    // The font cache of this thread goes; fonts that held its engines drop them at
    // their next use and load new ones.
    QFont::cleanup();
    // Only the pictures go; the resource ids stay, and BitmapOf reads from them again.
    for (auto& bitmap : m_bitmaps)
        bitmap.second.picture = QPixmap();
#ifdef __GLIBC__
    // Comes last, so that the memory freed above can go back to the system too; malloc_trim exists
    // only in glibc.
    malloc_trim(0);
#endif
}

QColor QtToolkit::ToQColor(ui::Color color)
{
    // Red is in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace shell_qt
