#pragma once
// Why a file could not be opened, in the words a message box shows.
#include "platform/JournalStream.h"

namespace platform {

// The error number and its cause as a text in the program's language.
FileError FileErrorOf(int number);

}  // namespace platform
