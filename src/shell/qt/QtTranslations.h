#pragma once
// Qt's own texts (the file dialog's buttons, columns and places, the buttons of message
// boxes) in the program's language, from the translations of Qt that the distribution
// ships beside it.
#include <QString>

class QTranslator;

namespace shell_qt {

// Installs Qt's translation for language ("ru") into the application, which owns it;
// none when the distribution has no such translation.
QTranslator* InstallQtTranslations(const QString& language);

}  // namespace shell_qt
