#include "settings/BrowseFile.h"

#include "ui/FileDialog.h"

void BrowseForFile(ui::WindowHost* window, const char* defaultExt, unsigned flags, const std::string& filter,
                   std::string& field, int editId)
{
    ui::CFileDialog dialog(true, defaultExt, nullptr, flags, filter.c_str(), window);
    if (window == nullptr)
        return;
    dialog.SetStartNear(window->GetItemText(editId));
    if (dialog.DoModal() != ui::ID_OK)
        return;
    field = dialog.GetPathName();
    window->SetItemText(editId, field);
}
