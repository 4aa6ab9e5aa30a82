// The journal stream over a Win32 file handle, with the share modes of each open mode
// and a buffer of our own in which every text is Windows-1251 and every '\n' "\r\n".
#include "platform/LocalFiles.h"

#include <windows.h>

#include "base/Cp1251.h"
#include "platform/win32/FileErrors.h"
#include "platform/win32/UserFolders.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 4096;

struct OpenFlags {
    DWORD access;
    DWORD share;
    DWORD disposition;
};

OpenFlags FlagsOf(JournalMode mode)
{
    switch (mode) {
    case JournalMode::Exclusive:
        return {GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS};
    case JournalMode::Append:
        return {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS};
    case JournalMode::Fresh:
    default:
        return {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS};
    }
}

}  // namespace

struct LocalJournalStream::Impl {
    HANDLE file = INVALID_HANDLE_VALUE;
    bool append = false;
    bool broken = false;  // a write failed: everything is dropped until the stream is closed
    std::uint64_t size = 0;  // the file's end, what is buffered included
    std::string buffer;

    // Writes out what is buffered. Append mode writes at the file's end every time, as
    // other writers may have added to it meanwhile.
    bool Flush()
    {
        if (broken)
            return false;
        bool written = true;
        if (append && !buffer.empty()) {
            LARGE_INTEGER zero{};
            written = ::SetFilePointerEx(file, zero, nullptr, FILE_END) != 0;
        }
        std::size_t done = 0;
        while (written && done < buffer.size()) {
            DWORD wrote = 0;
            const DWORD piece = static_cast<DWORD>(buffer.size() - done);
            written = ::WriteFile(file, buffer.data() + done, piece, &wrote, nullptr) != 0 && wrote > 0;
            done += wrote;
        }
        buffer.clear();
        broken = !written;
        return written;
    }
};

LocalJournalStream::LocalJournalStream() : m_impl(std::make_unique<Impl>()) {}

LocalJournalStream::~LocalJournalStream() { Close(); }

bool LocalJournalStream::Open(const std::string& path, JournalMode mode, FileError& error)
{
    Close();
    const OpenFlags flags = FlagsOf(mode);
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), flags.access, flags.share, nullptr, flags.disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = FileErrorOf(::GetLastError());
        return false;
    }
    m_impl->file = file;
    m_impl->append = mode == JournalMode::Append;
    m_impl->broken = false;
    LARGE_INTEGER length{};
    m_impl->size = m_impl->append && ::GetFileSizeEx(file, &length) ? static_cast<std::uint64_t>(length.QuadPart) : 0;
    m_impl->buffer.clear();
    m_impl->buffer.reserve(kBufferSize + 2);
    return true;
}

bool LocalJournalStream::SeekToEnd()
{
    if (!IsOpen())
        return false;
    const bool flushed = m_impl->Flush();
    LARGE_INTEGER zero{};
    LARGE_INTEGER end{};
    const bool sought = ::SetFilePointerEx(m_impl->file, zero, &end, FILE_END) != 0;
    if (sought)
        m_impl->size = static_cast<std::uint64_t>(end.QuadPart);
    return sought && flushed;
}

bool LocalJournalStream::WriteString(const std::string& text)
{
    if (!IsOpen() || m_impl->broken)
        return false;
    for (const char c : Utf8ToCp1251(text)) {
        if (c == '\n') {
            m_impl->buffer += '\r';
            ++m_impl->size;
        }
        m_impl->buffer += c;
        ++m_impl->size;
        if (m_impl->buffer.size() >= kBufferSize && !m_impl->Flush())
            return false;
    }
    return true;
}

bool LocalJournalStream::Flush() { return IsOpen() && m_impl->Flush(); }

bool LocalJournalStream::Close()
{
    if (!IsOpen())
        return true;
    const bool flushed = m_impl->Flush();
    const bool closed = ::CloseHandle(m_impl->file) != 0;
    m_impl->file = INVALID_HANDLE_VALUE;
    m_impl->buffer.clear();
    m_impl->broken = false;
    m_impl->size = 0;
    return flushed && closed;
}

bool LocalJournalStream::IsOpen() const { return m_impl->file != INVALID_HANDLE_VALUE; }

std::uint64_t LocalJournalStream::Size() const { return m_impl->size; }

bool LocalJournalStream::Empty()
{
    LARGE_INTEGER zero{};
    if (!IsOpen() || !::SetFilePointerEx(m_impl->file, zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(m_impl->file))
        return false;
    m_impl->buffer.clear();
    m_impl->size = 0;
    return true;
}

void RemoveFile(const std::string& path) { ::DeleteFileW(Wide(path).c_str()); }

std::string DefaultJournalPath()
{
    // The user's own local application data (%LOCALAPPDATA%), where a standard user may
    // create files, unlike the root of drive C, and no other user of the machine writes.
    const std::wstring ours = ProgramDataFolder();
    if (ours.empty())
        return "";  // no such folder: the journal stays off rather than landing somewhere odd
    ::CreateDirectoryW(ours.c_str(), nullptr);  // made so that the default opens on a fresh account
    return Utf8Of(ours) + "\\quillbox.log";
}

}  // namespace platform
