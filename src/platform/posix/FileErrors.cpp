#include "platform/posix/FileErrors.h"

#include <cerrno>
#include <cstring>

#include "text/Texts.h"

namespace platform {

namespace {

// The cause as the user reads it, in the program's language; numbers without a text of
// their own fall back to the C library's text.
std::string CauseOf(int number)
{
    switch (number) {
    case ENOENT: return Text(TXT_FILE_NOT_FOUND);
    case EACCES:
    case EPERM: return Text(TXT_FILE_NO_ACCESS);
    case EISDIR: return Text(TXT_FILE_IS_FOLDER);
    case ENOTDIR: return Text(TXT_FILE_PATH_NOT_FOLDER);
    case EROFS: return Text(TXT_FILE_READ_ONLY_DISK);
    case ENOSPC: return Text(TXT_FILE_DISK_FULL);
#ifdef EDQUOT
    case EDQUOT: return Text(TXT_FILE_QUOTA);
#endif
    case EWOULDBLOCK: return Text(TXT_FILE_BUSY);
    case ENAMETOOLONG: return Text(TXT_FILE_NAME_TOO_LONG);
    case ELOOP: return Text(TXT_FILE_TOO_MANY_LINKS);
    case EMFILE:
    case ENFILE: return Text(TXT_FILE_TOO_MANY_OPEN);
    case ENXIO: return Text(TXT_FILE_NO_WRITING);
    default: return std::strerror(number);
    }
}

}  // namespace

FileError FileErrorOf(int number) { return FileError{number, CauseOf(number)}; }

}  // namespace platform
