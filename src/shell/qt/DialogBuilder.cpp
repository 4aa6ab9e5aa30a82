/*
 * Turns a dialog template into Qt widgets on the client area. BuildControls walks the controls in
 * template order: it makes the widget, connects its events to the window's RouteCommand or
 * RouteNotify under the control's id, then places it and sets its state, focus and tab order. The
 * maps it returns find widgets and lists by id. FitControlTexts is a later step, for when texts
 * and fonts are final: it measures each direct child with TextWidthNeeded, has ui::FitTexts work
 * out the room, and applies the new widths.
 */
#include "shell/qt/DialogBuilder.h"

#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>

#include "shell/qt/DialogWidgets.h"
#include "shell/qt/QtListView.h"
#include "shell/qt/QtText.h"
#include "shell/qt/QtToolkit.h"
#include "shell/qt/QtWindow.h"
#include "ui/MulDiv.h"
#include "ui/TextFit.h"

namespace shell_qt {

namespace {

// The low four bits of a button's style are a number naming its type, not separate flags, so they
// are masked and compared as a whole.
bool IsCheckBox(const ui::ControlTemplate& control)
{
    return control.kind == ui::ControlKind::Button && (control.style & 0xF) == ui::BUTTON_AUTOCHECKBOX;
}

// A check box text that BS_MULTILINE wraps at the words to fit width pixels.
QString WrapWords(const QString& text, const QFontMetrics& metrics, int width)
{
    // Words are added to the line until the next one would pass width. With width 100, a first
    // word of 60 pixels that makes 95 with the second stays with it; a third that would make 140
    // starts a new line. A single word wider than width keeps a line to itself, uncut, and runs of
    // spaces shrink to one.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines.join('\n');
}

// Around the controls that grow: the template's margin and a little less than its gaps.
const int kFitMarginDu = 7;
const int kFitGapDu = 3;

}  // namespace

int TextWidthNeeded(const QWidget* control)
{
    if (const auto* item = dynamic_cast<const StaticItem*>(control)) {
        if (item->IsPicture())
            return 0;
        // A text that breaks at its words needs only to fit in its lines.
        const QRect inside = item->contentsRect();
        // The text is laid out in the room the control has now. If it fits there in both
        // directions, the present width is the answer and the control does not grow; otherwise the
        // width of the text on one line is asked for.
        const QRect lines = item->fontMetrics().boundingRect(inside, Qt::TextWordWrap | Qt::TextShowMnemonic, item->Text());
        if (item->WrapsText() && !item->Text().isEmpty() && lines.width() <= inside.width() &&
            lines.height() <= inside.height())
            return item->width();
        return item->sizeHint().width();
    }
    if (qobject_cast<const QAbstractButton*>(control) != nullptr || qobject_cast<const QComboBox*>(control) != nullptr)
        return control->sizeHint().width();
    return 0;
}

void FitControlTexts(QWidget* client, QSize base)
{
    std::vector<QWidget*> controls;
    std::vector<ui::TextFitItem> items;
    for (QWidget* control : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect r = control->geometry();
        controls.push_back(control);
        // The right and bottom edges are one past the last pixel, so that right minus left is the
        // width. QRect::right() would give one pixel less.
        items.push_back({{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}, TextWidthNeeded(control)});
    }
    // Dialog units become pixels here: with a base width of 8, the margin is 7 * 8 / 4 = 14 pixels
    // and the gap 3 * 8 / 4 = 6.
    const std::vector<ui::Rect> placed = ui::FitTexts(items, client->width(), ui::MulDiv(kFitMarginDu, base.width(), 4),
                                                      ui::MulDiv(kFitGapDu, base.width(), 4));
    // Results are matched to controls by index, so controls and items must be filled in step. Only
    // the width is taken over; position and height stay.
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (placed[i].Width() != items[i].rect.Width())
            controls[i]->resize(placed[i].Width(), controls[i]->height());
}

bool IsDefaultButton(const ui::ControlTemplate& control)
{
    return control.kind == ui::ControlKind::Button && (control.style & 0xF) == ui::BUTTON_DEFPUSH;
}

BuiltControls BuildControls(QtWindow& window, const ui::DialogTemplate& description, QWidget* client, QSize base)
{
    QtToolkit& toolkit = window.Toolkit();
    BuiltControls built;
    QWidget* previousTabStop = nullptr;
    int anonymous = 0;
    for (const ui::ControlTemplate& control : description.controls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case ui::ControlKind::Static: {
            auto* item = new StaticItem(window, control, client);
            if (item->IsPicture()) {
                if (control.image != 0)
                    item->SetImage(toolkit.LoadBitmapResource(control.image));
            } else {
                item->SetText(ToQt(control.text));
            }
            widget = item;
            break;
        }
        case ui::ControlKind::Edit: {
            auto* edit = new QLineEdit(client);
            edit->setText(ToQt(control.text));
            if (control.style & ui::EDIT_PASSWORD)
                edit->setEchoMode(QLineEdit::Password);
            edit->setFrame(control.style & ui::STYLE_BORDER || control.exStyle & ui::EXSTYLE_CLIENTEDGE);
            const int id = control.id;
            // The user's changes only, as the dialogs ask for them (not those of SetItemText).
            QObject::connect(edit, &QLineEdit::textEdited, [&window, id]() { window.RouteCommand(id, ui::EDIT_CHANGE); });
            widget = edit;
            break;
        }
        case ui::ControlKind::Button: {
            const int id = control.id;
            QAbstractButton* button = nullptr;
            if (IsCheckBox(control)) {
                auto* check = new QCheckBox(client);
                QString text = ToQt(control.text);
                // QCheckBox does not break lines itself, so the line breaks are put into the text.
                // Two base widths and 4 pixels are kept back from the control's width: with cx 100
                // and a base width of 8, the text gets 200 - 16 - 4 = 180 pixels.
                if (control.style & ui::BUTTON_MULTILINE)
                    text = WrapWords(text, QFontMetrics(client->font()),
                                     ui::MulDiv(control.cx, base.width(), 4) - 2 * base.width() - 4);
                check->setText(text);
                button = check;
            } else {
                auto* push = new QPushButton(ToQt(control.text), client);
                // The default button stays the one the template names; with auto-default on, it
                // could move with the focus.
                push->setAutoDefault(false);
                push->setDefault(IsDefaultButton(control));
                button = push;
            }
            QObject::connect(button, &QAbstractButton::clicked, [&window, id]() { window.RouteCommand(id, BUTTON_CLICKED); });
            widget = button;
            break;
        }
        case ui::ControlKind::ListView: {
            auto list = std::make_unique<QtListView>(control, client);
            widget = list->Widget();
            const int id = control.id;
            QObject::connect(list->Widget(), &QTreeWidget::itemSelectionChanged,
                             [&window, id]() { window.RouteNotify(id, ui::LIST_ITEMCHANGED); });
            QObject::connect(list->Widget(), &QTreeWidget::itemDoubleClicked,
                             [&window, id]() { window.RouteNotify(id, ui::NOTIFY_DBLCLK); });
            // The list object moves into the map last, because the pointer is empty afterwards and
            // the widget and both connections are taken through it.
            if (control.id != ui::ID_STATIC)
                built.lists[control.id] = std::move(list);
            break;
        }
        case ui::ControlKind::ComboBox:
            widget = new ComboItem(window, control, client);
            break;
        }
        if (widget == nullptr)
            continue;
        widget->setObjectName(control.id == ui::ID_STATIC ? QString("static%1").arg(++anonymous)
                                                          : QString::number(control.id));
        // With a base of 8 by 16 pixels, a control at 10, 20 of size 50, 14 lands at 20, 40 with
        // size 100, 28.
        widget->setGeometry(ui::MulDiv(control.x, base.width(), 4), ui::MulDiv(control.y, base.height(), 8),
                           ui::MulDiv(control.cx, base.width(), 4), ui::MulDiv(control.cy, base.height(), 8));
        // This has to follow setGeometry, since it compares against the height the template gave.
        if (auto* combo = dynamic_cast<ComboItem*>(widget))
            combo->FitClosedHeight();
        if (control.style & ui::STYLE_DISABLED)
            widget->setEnabled(false);
        // A child hidden explicitly stays hidden when its dialog is shown, until someone shows it
        // by name.
        widget->setVisible(control.style & ui::STYLE_VISIBLE);
        if (control.kind != ui::ControlKind::Static) {
            // Tab stops are chained in template order, each after the one before. The other
            // controls take the focus by a click only, and statics keep the policy they set
            // themselves.
            if (control.style & ui::STYLE_TABSTOP) {
                widget->setFocusPolicy(Qt::StrongFocus);
                if (previousTabStop != nullptr)
                    QWidget::setTabOrder(previousTabStop, widget);
                previousTabStop = widget;
            } else {
                widget->setFocusPolicy(Qt::ClickFocus);
            }
        }
        // ID_STATIC can be shared by several controls, so it is no key for the map. Should another
        // id come twice, the later widget takes the entry.
        if (control.id != ui::ID_STATIC)
            built.items[control.id] = widget;
    }
    return built;
}

}  // namespace shell_qt
