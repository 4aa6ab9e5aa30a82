#pragma once
// The language the user runs the desktop in, as the OS says it: Windows its user interface
// language, Linux the locale variables (text/Language.h tells the language from either).
#include "text/Language.h"

namespace platform {

Language UserLanguage();

}  // namespace platform
