#pragma once
// The widgets a dialog's window is made of: the top-level frame, the client area the
// dialog paints, and the static control (text or picture) that our control classes bind.
#include <QComboBox>
#include <QFrame>
#include <QWidget>

#include "ui/ComboBox.h"
#include "ui/Control.h"
#include "ui/DialogTemplate.h"

namespace shell_qt {

class QtWindow;

// The top-level window: the frame of a caption-less dialog, the default keys and the
// close box.
class DialogFrame final : public QFrame {
public:
    DialogFrame(QtWindow& window, QWidget* owner, Qt::WindowFlags flags);

    // Lets go of the window of the system while this one is hidden: its picture (the
    // backing store, memory shared with the display server) goes with it. Showing the
    // frame again makes both anew.
    void ReleaseNativeWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QtWindow& m_window;
};

// The client area: painted by the dialog's OnPaint, or the toolkit's background.
class ClientArea final : public QWidget {
public:
    ClientArea(QtWindow& window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QtWindow& m_window;
};

// A static control: a text, or a picture (SS_BITMAP). With SS_NOTIFY it reports clicks
// and mouse moves, and asks its bound control for the cursor; its colours come from the
// bound control's answer to the control-colour query.
class StaticItem final : public QFrame {
public:
    StaticItem(QtWindow& window, const ui::ControlTemplate& control, QWidget* parent);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetImage(ui::BitmapHandle bitmap);  // drawn from the toolkit's bitmap at each paint
    void Bind(ui::Control* control) { m_control = control; }
    bool IsPicture() const;
    // A text without SS_CENTERIMAGE breaks at its words; with it, it stays on one line.
    bool WrapsText() const;
    // A text's: its one line in the control's font, inside the frame.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void QueryCursor();

    QtWindow& m_window;
    ui::ControlTemplate m_template;
    QString m_text;
    ui::BitmapHandle m_bitmap = 0;
    ui::Control* m_control = nullptr;
};

// A drop-down list combo box: the items the program added, a choice among them and no
// typing. Only the user's choice is reported (CBN_SELCHANGE), not one the program makes.
class ComboItem final : public QComboBox, public ui::ComboBoxHost {
public:
    ComboItem(QtWindow& window, const ui::ControlTemplate& control, QWidget* parent);

    // The template's height holds the dropped-down list too; the closed box is only as
    // high as its font needs.
    void FitClosedHeight();

    int AddString(const std::string& text) override;
    int GetCount() const override;
    int GetCurSel() const override;
    int SetCurSel(int index) override;
    void ResetContent() override;
};

// The window of a bound control as the control sees it.
class QtControlHost final : public ui::ControlHost {
public:
    QtControlHost(QtWindow& window, QWidget* widget) : m_window(window), m_widget(widget) {}

    ui::WindowHandle Handle() const override;
    void Redraw() override;
    void SetFont(ui::FontHandle font, bool redraw) override;
    bool HasOwner() const override;
    bool HasCapture() const override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetImage(ui::BitmapHandle bitmap) override;

private:
    QtWindow& m_window;
    QWidget* m_widget;
};

}  // namespace shell_qt
