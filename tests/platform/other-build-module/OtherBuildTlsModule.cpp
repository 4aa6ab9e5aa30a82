// A TLS module as another build of the program, or someone else, would leave it: the
// loader must refuse it. Its constructor runs as soon as it is loaded, and then creates
// the file that QUILLBOX_TEST_MODULE_RAN names, so a test sees whether any code of it ran.
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
class TlsConnection;
class Connection;
struct TlsPeer;
}  // namespace platform

__attribute__((constructor)) static void MarkThatItRan()
{
    if (const char* marker = std::getenv("QUILLBOX_TEST_MODULE_RAN")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
}

extern "C" {

__attribute__((visibility("default"))) extern const char quillbox_tls_module_build[] = "0.0-another-build";

__attribute__((visibility("default"))) platform::TlsConnection* quillbox_create_tls_connection(platform::Connection*,
                                                                                            const platform::TlsPeer*)
{
    return nullptr;
}

}  // extern "C"
