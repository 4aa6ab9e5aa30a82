#pragma once
// The program's UTF-8 texts as the QString Qt wants, and back. Every text that this
// backend shows or reads passes through here.
#include <string>

#include <QString>

namespace shell_qt {

// A byte that begins no UTF-8 character shows as the Windows-1251 character it stands
// for (base/Utf8.h).
QString ToQt(const std::string& utf8);
std::string FromQt(const QString& text);

}  // namespace shell_qt
