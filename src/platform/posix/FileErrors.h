#pragma once
// Why a file could not be opened, in the words a message box shows.
#include "platform/JournalStream.h"

namespace platform {

// The error number and its cause as a Windows-1251 text.
FileError FileErrorOf(int number);

}  // namespace platform
