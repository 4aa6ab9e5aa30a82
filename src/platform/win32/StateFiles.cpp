// The program's state files in the user's local application data folder
// (%LOCALAPPDATA%\Quillbox). Paths are wide here: the folder may hold any letter.
#include <windows.h>

#include <string>

#include "platform/LocalFiles.h"
#include "platform/win32/UserFolders.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// Reads and replaces whole files by name in one per-user folder, and reports a failure as text for
// the caller. The read tells a file that is not there from one that cannot be used, and hands over
// either the whole contents or no bytes. The replacement fills a neighbouring file ending in .new,
// flushes it and moves it over the old one, so a failure before the move leaves the old contents
// as they were. Neither function keeps anything between calls.
std::string Why(const std::wstring& path, DWORD error)
{
    return "cannot use " + Utf8Of(path) + " (error " + std::to_string(error) + ")";
}

}  // namespace

StateFile ReadStateFile(const std::string& name, std::size_t maxBytes)
{
    StateFile file;
    const std::wstring folder = ProgramDataFolder();
    if (folder.empty()) {
        file.status = StateFile::Status::Unreadable;
        file.failure = "the user has no local application data folder";
        return file;
    }
    const std::wstring path = folder + L"\\" + Wide(name);
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A missing folder counts as a missing file, because the folder is created only by
        // ReplaceStateFile. Missing leaves the failure text empty.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            file.status = StateFile::Status::Missing;
        } else {
            file.status = StateFile::Status::Unreadable;
            file.failure = Why(path, error);
        }
        return file;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size) || static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
        file.status = StateFile::Status::Unreadable;
        file.failure = Utf8Of(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
        ::CloseHandle(handle);
        return file;
    }
    file.bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < file.bytes.size()) {
        DWORD read = 0;
        // Pieces of at most 1 MiB keep the count within a DWORD: 2.5 MiB takes three reads of 1, 1
        // and 0.5 MiB.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(file.bytes.size() - done, 1 << 20));
        // A successful read of no bytes means the end of the file; without this test the loop
        // would never finish.
        if (!::ReadFile(handle, &file.bytes[done], piece, &read, nullptr) || read == 0)
            break;
        done += read;
    }
    ::CloseHandle(handle);
    if (done != file.bytes.size()) {
        file.status = StateFile::Status::Unreadable;
        file.failure = Why(path, ::GetLastError());
        file.bytes.clear();
        return file;
    }
    file.status = StateFile::Status::Read;
    return file;
}

bool ReplaceStateFile(const std::string& name, const std::string& bytes, std::string& failure)
{
    const std::wstring folder = ProgramDataFolder();
    if (folder.empty()) {
        failure = "the user has no local application data folder";
        return false;
    }
    // The folder being there already is the usual case, not a failure. Only the last level of the
    // path is created.
    if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        failure = Why(folder, ::GetLastError());
        return false;
    }
    const std::wstring path = folder + L"\\" + Wide(name);
    const std::wstring temporary = path + L".new";
    // CREATE_ALWAYS empties a .new file left by an interrupted run, and sharing nothing keeps a
    // second writer out meanwhile.
    const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure = Why(temporary, ::GetLastError());
        return false;
    }
    std::size_t done = 0;
    bool written = true;
    while (written && done < bytes.size()) {
        DWORD wrote = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        written = ::WriteFile(handle, bytes.data() + done, piece, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    // On the disk before it takes the old file's place.
    written = written && ::FlushFileBuffers(handle);
    // Taken before CloseHandle, which may change the last error.
    const DWORD error = written ? 0 : ::GetLastError();
    ::CloseHandle(handle);
    // The handle was opened without sharing, so it has to be closed before the move. After a
    // failed write the move is not tried.
    if (!written || !::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = Why(path, written ? ::GetLastError() : error);
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
