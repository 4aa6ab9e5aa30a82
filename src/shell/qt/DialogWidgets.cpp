/*
 * Passes what happens in a dialog's widgets on to the program's own window and control classes,
 * and carries their calls back to Qt. DialogFrame and ClientArea hand keys, closing and painting
 * to the QtWindow. StaticItem paints itself, but first asks its bound ui::Control for colours and
 * a brush, and sends it mouse moves and cursor queries; clicks go to the window as commands. In
 * the other direction, a control reaches its widget through QtControlHost, and a combo box through
 * ComboItem. Handles for fonts, brushes and bitmaps are resolved by the window's toolkit at the
 * time of use.
 */
#include "shell/qt/DialogWidgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"

namespace shell_qt {

namespace {

// Notification codes of a static control's command message.
const int kStaticClicked = 0;      // STN_CLICKED
const int kStaticDoubleClicked = 1;  // STN_DBLCLK

// The colours a control sets on the device context of its colour query.
class ColorQuery final : public ui::DeviceContext {
public:
    void SetTextColor(ui::Color color) override { text = QtToolkit::ToQColor(color); }
    void SetBackgroundTransparent() override { opaque = false; }
    void SetBackgroundColor(ui::Color color) override
    {
        // Of this call and SetBackgroundTransparent, the later one decides whether the text gets a
        // background.
        opaque = true;
        back = QtToolkit::ToQColor(color);
    }

    QColor text;
    QColor back;
    bool opaque = false;
};

}  // namespace

DialogFrame::DialogFrame(QtWindow& window, QWidget* owner, Qt::WindowFlags flags)
    : QFrame(owner, flags), m_window(window)
{
}

void DialogFrame::ReleaseNativeWindow()
{
    // A visible frame is left alone, and so is one that has no native window at the moment.
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier, so that one is let through as well.
    // With Shift, Ctrl or Alt held, the keys go on to QFrame.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_window.RouteDefaultKey(true);
            return;
        case Qt::Key_Escape:
            m_window.RouteDefaultKey(false);
            return;
        default:
            break;
        }
    }
    QFrame::keyPressEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent* event)
{
    // The close box is the dialog's Cancel; the window goes when the dialog ends.
    event->ignore();
    m_window.RouteCommand(ui::ID_CANCEL, 0);
}

void DialogFrame::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        m_window.Client()->update();
    QFrame::changeEvent(event);
}

ClientArea::ClientArea(QtWindow& window, QWidget* parent) : QWidget(parent), m_window(window) {}

void ClientArea::paintEvent(QPaintEvent*)
{
    // The paint target is set only while the window paints, and cleared before the fallback opens
    // a painter of its own on the same widget.
    m_window.SetPaintTarget(this);
    const bool painted = m_window.RoutePaint();
    m_window.SetPaintTarget(nullptr);
    if (!painted) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
    }
}

StaticItem::StaticItem(QtWindow& window, const ui::ControlTemplate& control, QWidget* parent)
    : QFrame(parent), m_window(window), m_template(control)
{
    // The raised dialog frame wins when a template sets several of these edge styles.
    if (control.exStyle & ui::EXSTYLE_DLGMODALFRAME) {
        setFrameStyle(QFrame::WinPanel | QFrame::Raised);
        setLineWidth(2);
    } else if (control.exStyle & (ui::EXSTYLE_CLIENTEDGE | ui::EXSTYLE_STATICEDGE)) {
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    }
    if (control.style & ui::STATIC_NOTIFY) {
        // Without tracking, Qt reports moves only while a button is held, and the cursor query in
        // mouseMoveEvent would not run for a pointer merely passing over.
        setMouseTracking(true);
    } else {
        // A static without SS_NOTIFY lets the mouse through to its parent.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setFocusPolicy(Qt::NoFocus);
}

// The low five bits of a static's style hold its type as a number, hence the mask before the
// comparison.
bool StaticItem::IsPicture() const { return (m_template.style & 0x1F) == ui::STATIC_BITMAP; }

bool StaticItem::WrapsText() const { return !IsPicture() && !(m_template.style & ui::STATIC_CENTERIMAGE); }

QSize StaticItem::sizeHint() const
{
    if (IsPicture())
        return QFrame::sizeHint();
    const QRect inside = contentsRect();
    // The frame's share is the difference between the outer and inner size: a control 104 wide
    // with 100 inside adds 4, so a text of 70 asks for 74.
    return fontMetrics().size(Qt::TextShowMnemonic | Qt::TextSingleLine, m_text) +
           QSize(width() - inside.width(), height() - inside.height());
}

void StaticItem::SetText(const QString& text)
{
    m_text = text;
    update();
}

void StaticItem::SetImage(ui::BitmapHandle bitmap)
{
    m_bitmap = bitmap;
    update();
}

void StaticItem::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = contentsRect();

    // The control-colour query: the bound control sets the colours and gives the brush;
    // without an answer the static paints as the toolkit's own (text on the dialog face).
    ColorQuery query;
    // Set before the query, so a control that names no text colour gets the palette's.
    query.text = palette().color(QPalette::WindowText);
    const ui::BrushHandle brush = m_control != nullptr ? m_control->OnCtlColor(query) : 0;
    const QtToolkit::Brush* fill = brush != 0 ? m_window.Toolkit().BrushOf(brush) : nullptr;
    // No brush gives the dialog's background. A handle that the toolkit has no brush for gives it
    // only under a picture, and a null brush fills nothing, so what lies behind the control shows
    // through.
    if (fill == nullptr) {
        if (brush == 0 || IsPicture())
            painter.fillRect(area, palette().window());
    } else if (!fill->null) {
        painter.fillRect(area, fill->color);
    }

    if (IsPicture()) {
        const QPixmap image = m_window.Toolkit().BitmapOf(m_bitmap);
        if (!image.isNull()) {
            // SS_CENTERIMAGE: the picture in the middle at its own size; otherwise at the top left.
            QRect target(QPoint(0, 0), image.size());
            // In an area of 100 by 60 starting at 0, 0, a picture of 32 by 32 is drawn at 34, 14.
            // The target keeps the picture's size, so nothing is scaled.
            if (m_template.style & ui::STATIC_CENTERIMAGE)
                target.moveCenter(area.center());
            else
                target.moveTopLeft(area.topLeft());
            painter.drawPixmap(target.topLeft(), image);
        }
    } else {
        int flags = Qt::TextShowMnemonic;
        switch (m_template.style & 0x3) {
        case ui::STATIC_CENTER: flags |= Qt::AlignHCenter; break;
        case 0x2: flags |= Qt::AlignRight; break;  // SS_RIGHT
        default: flags |= Qt::AlignLeft; break;
        }
        if (WrapsText())
            flags |= Qt::AlignTop | Qt::TextWordWrap;
        else
            flags |= Qt::AlignVCenter | Qt::TextSingleLine;
        painter.setFont(font());
        // Only the box around the text takes the background colour, cut to the control's area; the
        // rest keeps the fill from above.
        if (query.opaque)
            painter.fillRect(painter.boundingRect(area, flags, m_text) & area, query.back);
        painter.setPen(query.text);
        painter.drawText(area, flags, m_text);
    }
    QFrame::paintEvent(event);  // the frame, over the fill
}

void StaticItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (m_template.style & ui::STATIC_NOTIFY))
        m_window.RouteCommand(m_template.id, kStaticClicked);
}

void StaticItem::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a press for the first click and this event in place of the second press, so a
    // double click is reported as one clicked and one double-clicked command.
    if (event->button() == Qt::LeftButton && (m_template.style & ui::STATIC_NOTIFY))
        m_window.RouteCommand(m_template.id, kStaticDoubleClicked);
}

void StaticItem::mouseMoveEvent(QMouseEvent* event)
{
    // The cursor is asked for only while the pointer is over the control, as the system
    // does; the move itself reaches the control wherever the pointer is while it holds
    // the capture.
    if (rect().contains(event->position().toPoint()))
        QueryCursor();
    if (m_control != nullptr)
        m_control->OnMouseMove();
}

// Asks on entry too, so the cursor is right before the first move.
void StaticItem::enterEvent(QEnterEvent*) { QueryCursor(); }

void StaticItem::QueryCursor()
{
    if (m_control == nullptr)
        return;
    QtToolkit& toolkit = m_window.Toolkit();
    // OnSetCursor has to run between Begin and End, which tell the toolkit which widget the query
    // is for. An answer of false drops the item's own cursor, and the parent's shows again.
    toolkit.BeginCursorQuery(this);
    if (!m_control->OnSetCursor())
        unsetCursor();
    toolkit.EndCursorQuery();
}

ComboItem::ComboItem(QtWindow& window, const ui::ControlTemplate& control, QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    const int id = control.id;
    // activated: the user's choice only, as CBN_SELCHANGE (setCurrentIndex sends none).
    QObject::connect(this, &QComboBox::activated, [&window, id](int) { window.RouteCommand(id, ui::COMBO_SELCHANGE); });
}

void ComboItem::FitClosedHeight()
{
    // Only ever shrinks: a template height of 120 with a hint of 24 becomes 24, while a box of 20
    // stays 20.
    const int closed = sizeHint().height();
    if (closed < height())
        resize(width(), closed);
}

int ComboItem::AddString(const std::string& text)
{
    addItem(ToQt(text));
    return count() - 1;
}

int ComboItem::GetCount() const { return count(); }

// Qt's -1 for no choice becomes COMBO_NONE.
int ComboItem::GetCurSel() const { return currentIndex() >= 0 ? currentIndex() : ui::COMBO_NONE; }

int ComboItem::SetCurSel(int index)
{
    // An index out of range clears the choice, and the caller then gets COMBO_NONE back.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    return GetCurSel();
}

void ComboItem::ResetContent() { clear(); }

// The handle is the widget's address, so it means something only while the widget lives.
ui::WindowHandle QtControlHost::Handle() const { return reinterpret_cast<ui::WindowHandle>(m_widget); }

// Paints at once, before returning, whereas the update() in SetFont waits for the event loop.
void QtControlHost::Redraw() { m_widget->repaint(); }

void QtControlHost::SetFont(ui::FontHandle font, bool redraw)
{
    m_widget->setFont(m_window.Toolkit().FontOf(font));
    if (redraw)
        m_widget->update();
}

bool QtControlHost::HasOwner() const { return m_widget->parentWidget() != nullptr; }

bool QtControlHost::HasCapture() const { return QWidget::mouseGrabber() == m_widget; }

void QtControlHost::SetCapture() { m_widget->grabMouse(); }

void QtControlHost::ReleaseCapture()
{
    // As the system's ReleaseCapture: whichever window of the thread holds it.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

void QtControlHost::SetImage(ui::BitmapHandle bitmap)
{
    // For a widget that is not a StaticItem this does nothing.
    if (auto* item = dynamic_cast<StaticItem*>(m_widget))
        item->SetImage(bitmap);
}

}  // namespace shell_qt
