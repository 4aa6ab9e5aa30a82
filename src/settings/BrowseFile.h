#pragma once
// The file-open dialog of a path field of the settings: it starts near what the field's
// edit holds; a file the user confirms replaces the field and shows in the edit, and every
// other control keeps what it shows. Cancel changes nothing.
#include <string>

#include "ui/Window.h"

void BrowseForFile(ui::WindowHost* window, const char* defaultExt, unsigned flags, const std::string& filter,
                   std::string& field, int editId);
