#pragma once
// The widgets of a dialog template's controls, made on a window's client area and placed
// in its dialog units: what the Win32 backend has the dialog manager make from the same
// template (DialogTemplateBuilder). The controls' events go to the window.
#include <map>
#include <memory>

#include <QSize>
#include <QWidget>

#include "ui/DialogTemplate.h"

namespace shell_qt {

class QtListView;
class QtWindow;

struct BuiltControls {
    std::map<int, QWidget*> items;  // by control id, owned by the client area
    std::map<int, std::unique_ptr<QtListView>> lists;
};

// base: the pixels of four horizontal and eight vertical dialog units.
BuiltControls BuildControls(QtWindow& window, const ui::DialogTemplate& description, QWidget* client, QSize base);

// The width at which a control shows its whole text (its size hint), 0 for one without a
// text of its own to show (an edit, a list, a picture).
int TextWidthNeeded(const QWidget* control);

// Widens the controls on client whose text needs more room than the template gave them,
// as ui/TextFit.h says, once the dialog has set their texts and fonts. base as above.
void FitControlTexts(QWidget* client, QSize base);

// A push button that Enter presses (BS_DEFPUSHBUTTON).
bool IsDefaultButton(const ui::ControlTemplate& control);

// A click of a button, as the dialog's command notification has it (BN_CLICKED).
constexpr int BUTTON_CLICKED = 0;

}  // namespace shell_qt
