// The module that carries the program's encrypted stream (OpenSSL); the program loads it
// on first use (platform/posix/TlsModule.h).
#include "platform/Tls.h"

extern "C" {

__attribute__((visibility("default"))) extern const char quillbox_tls_module_build[] = QUILLBOX_VERSION;

__attribute__((visibility("default"))) platform::TlsConnection* quillbox_create_tls_connection(
    platform::Connection* inner, const platform::TlsPeer* peer)
{
    return platform::CreateTlsConnection(std::unique_ptr<platform::Connection>(inner), *peer).release();
}

}  // extern "C"
