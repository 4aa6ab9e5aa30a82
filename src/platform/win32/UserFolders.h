#pragma once
// The program's folder in the user's local application data: %LOCALAPPDATA%\Quillbox,
// where its journal and state files live by default. Wide: the user's folder may hold
// any letter.
#include <string>

namespace platform {

// The folder's path (it may not exist yet); empty when the user has no such folder.
std::wstring ProgramDataFolder();

}  // namespace platform
