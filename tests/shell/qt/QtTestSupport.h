#pragma once
// Helpers of the Qt widget tests: running code inside a modal loop, answering the
// message boxes and menus that open meanwhile, and reaching and pressing keys in the
// widgets of a settings sheet.
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "shell/qt/QtSheetWindow.h"
#include "shell/qt/QtWindow.h"

// Runs step from the event loop as soon as the loop that is about to start runs.
inline void Soon(std::function<void()> step) { QTimer::singleShot(0, std::move(step)); }

// Watches for message boxes while a test runs: each one is recorded (UTF-8 text) and
// answered with OK.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this]() {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box != nullptr && box->isVisible()) {
                    texts.push_back(box->text().toStdString());
                    formats.push_back(box->textFormat());
                    box->accept();
                }
            }
        });
        m_timer.start();
    }
    std::vector<std::string> texts;
    std::vector<Qt::TextFormat> formats;

private:
    QTimer m_timer;
};

// Lets the event loop run until done() holds, for at most timeoutMs.
inline bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// One item of a menu as the user sees it.
struct ShownItem {
    std::string text;  // UTF-8; empty for a separator
    bool separator = false;
    bool enabled = true;
    bool operator==(const ShownItem& other) const
    {
        return text == other.text && separator == other.separator && enabled == other.enabled;
    }
};

inline std::vector<ShownItem> ItemsOf(const QMenu& menu)
{
    std::vector<ShownItem> items;
    for (QAction* action : menu.actions())
        items.push_back({action->isSeparator() ? std::string() : action->text().toStdString(), action->isSeparator(),
                         action->isEnabled()});
    return items;
}

// The popup menu that is open now, if any.
inline QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The widget of control id on page of the sheet, as a T; nullptr where there is none.
template <typename T>
T* Item(shell_qt::QtSheetWindow& sheet, int page, int id)
{
    shell_qt::QtWindow* window = sheet.Page(page);
    return window != nullptr ? dynamic_cast<T*>(window->Item(id)) : nullptr;
}

// A key pressed in target, as the keyboard would send it.
inline void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
}
