/*
 * Loads Qt's qtbase catalogue for a language and installs it; a failed load or install deletes the
 * translator and yields null, so callers may ignore failure.
 */
#include "shell/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace shell_qt {

QTranslator* InstallQtTranslations(const QString& language)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load("qtbase_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace shell_qt
