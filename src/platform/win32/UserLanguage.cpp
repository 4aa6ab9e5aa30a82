/*
 * Maps the Windows display language of the user to a Language.
 */
#include "platform/UserLanguage.h"

#include <windows.h>

namespace platform {

Language UserLanguage() { return LanguageOfLangId(::GetUserDefaultUILanguage()); }

}  // namespace platform
