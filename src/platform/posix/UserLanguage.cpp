/*
 * Picks the language from four locale variables, passed on in the order LANGUAGE, LC_ALL,
 * LC_MESSAGES, LANG.
 */
#include "platform/UserLanguage.h"

#include <cstdlib>

namespace platform {

Language UserLanguage()
{
    return LanguageOfLocale({std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                             std::getenv("LANG")});
}

}  // namespace platform
