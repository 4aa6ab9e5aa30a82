/*
 * Converts UTF-8 to QString and back, repairing only inbound text.
 */
#include "shell/qt/QtText.h"

#include "base/Cp1251.h"

namespace shell_qt {

// Unrepaired, fromStdString would turn invalid bytes into U+FFFD.
QString ToQt(const std::string& utf8) { return QString::fromStdString(ToValidUtf8(utf8)); }

std::string FromQt(const QString& text) { return text.toStdString(); }

}  // namespace shell_qt
