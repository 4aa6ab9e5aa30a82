// Reading a text file on Windows: read access, others may write but not read
// (FILE_SHARE_WRITE alone), an existing file only; its bytes are Windows-1251, as the
// journal writes them here.
#include "platform/LocalFiles.h"

#include <windows.h>

#include "base/Cp1251.h"
#include "platform/win32/FileErrors.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

// Reads a file line by line through a small buffer and hands out each line as UTF-8. ReadString
// pulls single bytes from Get, which refills the buffer when it runs out. Open, SeekToBegin and
// Close reset the buffer positions and the end flag together, so bytes from an earlier file or
// position are not handed out.
constexpr DWORD kBufferSize = 4096;

}  // namespace

struct LocalTextFileReader::Impl {
    HANDLE file = INVALID_HANDLE_VALUE;
    char buffer[kBufferSize];
    DWORD used = 0;
    DWORD next = 0;
    bool end = false;

    // Gives the next byte as 0 to 255, or -1 at the end. A failed read counts as the end too, and
    // the flag keeps later calls from reading again.
    int Get()
    {
        if (next == used) {
            if (end)
                return -1;
            DWORD got = 0;
            if (!::ReadFile(file, buffer, kBufferSize, &got, nullptr) || got == 0) {
                end = true;
                return -1;
            }
            used = got;
            next = 0;
        }
        // Without the unsigned cast, byte 0xFF could become -1 and pass for the end of the file.
        return static_cast<unsigned char>(buffer[next++]);
    }
};

LocalTextFileReader::LocalTextFileReader() : m_impl(std::make_unique<Impl>()) {}

LocalTextFileReader::~LocalTextFileReader() { Close(); }

bool LocalTextFileReader::Open(const std::string& path, FileError& error)
{
    // The old file is closed first, so a failed Open leaves the reader closed.
    Close();
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = FileErrorOf(::GetLastError());
        return false;
    }
    m_impl->file = file;
    m_impl->used = m_impl->next = 0;
    m_impl->end = false;
    return true;
}

bool LocalTextFileReader::SeekToBegin()
{
    if (!IsOpen())
        return false;
    m_impl->used = m_impl->next = 0;
    m_impl->end = false;
    LARGE_INTEGER zero{};
    return ::SetFilePointerEx(m_impl->file, zero, nullptr, FILE_BEGIN) != 0;
}

bool LocalTextFileReader::ReadString(std::string& line)
{
    line.clear();
    if (!IsOpen())
        return false;
    std::string bytes;
    // Tells an empty line from the end: "a\r\n\r\nb" gives "a", "", "b", and then false.
    bool any = false;
    for (int c = m_impl->Get(); c >= 0; c = m_impl->Get()) {
        any = true;
        if (c == '\n') {
            // Only one '\r' right before the '\n' is dropped; any other stays in the line.
            if (!bytes.empty() && bytes.back() == '\r')
                bytes.pop_back();
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    line = Cp1251ToUtf8(bytes);
    return any;
}

void LocalTextFileReader::Close()
{
    if (IsOpen())
        ::CloseHandle(m_impl->file);
    m_impl->file = INVALID_HANDLE_VALUE;
    m_impl->used = m_impl->next = 0;
    m_impl->end = false;
}

bool LocalTextFileReader::IsOpen() const { return m_impl->file != INVALID_HANDLE_VALUE; }

}  // namespace platform
