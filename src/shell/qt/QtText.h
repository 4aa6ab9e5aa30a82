#pragma once
// The program's Windows-1251 texts as the QString Qt wants, and back. Every text that
// this backend shows or reads passes through here.
#include <string>

#include <QString>

namespace shell_qt {

QString ToQt(const std::string& cp1251);
std::string FromQt(const QString& text);

}  // namespace shell_qt
