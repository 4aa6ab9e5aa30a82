#pragma once
// The platform's file-open dialog. The filter lists pairs of a display text and a
// pattern, each part ended by "|" and the list by one more "|"; patterns may hold
// several masks separated by ";".
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class WindowHost;

// Flags, with the Windows values.
constexpr std::uint32_t FILE_HIDEREADONLY = 0x4;     // OFN_HIDEREADONLY: no read-only check box
constexpr std::uint32_t FILE_PATHMUSTEXIST = 0x800;  // OFN_PATHMUSTEXIST: the folder must exist

// What the dialog is asked to show.
struct FileDialogRequest {
    bool open = true;         // an open dialog (not save)
    std::string defaultExt;   // appended to a name typed without one; may be empty
    std::string fileName;     // the initial file name; may be empty
    std::uint32_t flags = 0;
    std::string filter;       // in the "|" form above
    // What the field being browsed for holds now: a dialog that can starts in its folder.
    std::string startNear;
};

struct FileFilter {
    std::string text;     // "Wave Sound(*.wav)"
    std::string pattern;  // "*.wav"
};

// The pairs of a filter in order; a display text without its pattern is dropped.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

class CFileDialog {
public:
    // Null pointers stand for empty texts. parent owns the dialog while it shows.
    CFileDialog(bool openFileDialog, const char* defaultExt, const char* fileName, std::uint32_t flags,
                const char* filter, WindowHost* parent);

    // ID_OK when the user confirmed a file, ID_CANCEL otherwise (no parent included).
    int DoModal();
    // The chosen file's full path, after DoModal gave ID_OK.
    const std::string& GetPathName() const { return m_strPathName; }
    const FileDialogRequest& Request() const { return m_request; }
    // The value of the field the file is chosen for, near which the dialog may start.
    void SetStartNear(const std::string& value) { m_request.startNear = value; }

private:
    FileDialogRequest m_request;
    WindowHost* m_pParent;
    std::string m_strPathName;
};

}  // namespace ui
