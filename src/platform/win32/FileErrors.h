#pragma once
// Why a file could not be opened, in the system's own words.
#include <windows.h>

#include "platform/JournalStream.h"

namespace platform {

// The error number and the system's message for it, without the line end the system
// appends.
FileError FileErrorOf(DWORD number);

}  // namespace platform
