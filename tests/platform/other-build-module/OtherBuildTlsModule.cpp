// A TLS module as another build of the program would leave it: the loader must refuse it.
namespace platform {
class TlsConnection;
class Connection;
struct TlsPeer;
}  // namespace platform

extern "C" {

__attribute__((visibility("default"))) extern const char quillbox_tls_module_build[] = "0.0-another-build";

__attribute__((visibility("default"))) platform::TlsConnection* quillbox_create_tls_connection(platform::Connection*,
                                                                                            const platform::TlsPeer*)
{
    return nullptr;
}

}  // extern "C"
