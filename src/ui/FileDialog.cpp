/*
 * Gathers a file dialog's settings into one request, has the parent window run it and keeps the
 * chosen path; also splits filter strings into pairs.
 */
#include "ui/FileDialog.h"

#include "ui/Types.h"
#include "ui/Window.h"

namespace ui {

std::vector<FileFilter> ParseFileFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    if (start < filter.size())
        parts.push_back(filter.substr(start));  // a last pattern without its "|"
    std::vector<FileFilter> pairs;
    // "Wave|*.wav||" splits into "Wave", "*.wav" and one empty part, which has no partner and is
    // dropped. Writing i + 1 on the left avoids an unsigned wrap when there are no parts.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;  // the closing "|"
        pairs.push_back({parts[i], parts[i + 1]});
    }
    return pairs;
}

CFileDialog::CFileDialog(bool openFileDialog, const char* defaultExt, const char* fileName, std::uint32_t flags,
                         const char* filter, WindowHost* parent)
    : m_pParent(parent)
{
    m_request.open = openFileDialog;
    m_request.defaultExt = defaultExt != nullptr ? defaultExt : "";
    m_request.fileName = fileName != nullptr ? fileName : "";
    m_request.flags = flags;
    m_request.filter = filter != nullptr ? filter : "";
}

int CFileDialog::DoModal()
{
    if (m_pParent == nullptr)
        return ID_CANCEL;
    // The result lands in a local first, so a cancelled run leaves the path of an earlier
    // confirmed one in place.
    std::string path;
    if (!m_pParent->RunFileDialog(m_request, path))
        return ID_CANCEL;
    m_strPathName = path;
    return ID_OK;
}

}  // namespace ui
