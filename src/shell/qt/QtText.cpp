/*
 * Converts text both ways through UTF-8, which both QString and Cp1251.h handle.
 */
#include "shell/qt/QtText.h"

#include "base/Cp1251.h"

namespace shell_qt {

QString ToQt(const std::string& cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

std::string FromQt(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

}  // namespace shell_qt
