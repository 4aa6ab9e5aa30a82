#pragma once
// The message shown when a journal file cannot be opened: it names the file and the
// cause, in the program's language.
#include <string>

#include "platform/JournalStream.h"  // FileError

std::string FileErrorMessage(const std::string& path, const platform::FileError& error);

// Caption and style of that message box: an OK button and the warning icon.
extern const char* const FILE_ERROR_CAPTION;
constexpr unsigned FILE_ERROR_STYLE = 0x30;  // MB_OK | MB_ICONWARNING
