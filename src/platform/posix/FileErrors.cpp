#include "platform/posix/FileErrors.h"

#include <cerrno>
#include <cstring>

#include "base/Cp1251.h"

namespace platform {

namespace {

// The cause as the user reads it; numbers without a text of their
// own fall back to the C library's text.
std::string CauseOf(int number)
{
    switch (number) {
    case ENOENT: return W1251("файл или папка не найдены");
    case EACCES:
    case EPERM: return W1251("нет доступа");
    case EISDIR: return W1251("это папка, а не файл");
    case ENOTDIR: return W1251("часть пути не является папкой");
    case EROFS: return W1251("диск открыт только для чтения");
    case ENOSPC: return W1251("на диске нет места");
#ifdef EDQUOT
    case EDQUOT: return W1251("исчерпана дисковая квота");
#endif
    case EWOULDBLOCK: return W1251("файл занят другой программой");
    case ENAMETOOLONG: return W1251("слишком длинное имя файла");
    case ELOOP: return W1251("слишком много символических ссылок в пути");
    case EMFILE:
    case ENFILE: return W1251("открыто слишком много файлов");
    case ENXIO: return W1251("файл не принимает запись");
    default: return Utf8ToCp1251(std::strerror(number));
    }
}

}  // namespace

FileError FileErrorOf(int number) { return FileError{number, CauseOf(number)}; }

}  // namespace platform
