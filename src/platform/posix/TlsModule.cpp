#include "platform/posix/TlsModule.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>

#include "platform/TlsFailure.h"
#include "platform/posix/OwnFiles.h"
#include "platform/posix/ProgramFiles.h"

namespace platform {

const char TLS_MODULE_FILE[] = "quillbox-tls.so";
const char TLS_MODULE_BUILD_SYMBOL[] = "quillbox_tls_module_build";
const char TLS_MODULE_CREATE_SYMBOL[] = "quillbox_create_tls_connection";

namespace {

// A stream for a program without its TLS module: nothing is sent in plain text instead,
// every connection fails as a handshake that cannot begin.
class UnavailableTls final : public TlsConnection {
public:
    UnavailableTls(std::unique_ptr<Connection> inner, const std::string& why)
        : m_inner(std::move(inner)), m_failure(TlsFailureText(TlsFailure::Protocol, "", why))
    {
    }
    ConnectResult Connect(const std::string&, std::uint16_t, int) override { return ConnectResult::NotSecured; }
    bool Handshake(int) override
    {
        // An upgrade in place arrives here with the inner stream already open; closing it leaves
        // no plain connection to carry on with.
        Close();
        return false;
    }
    bool SendAll(const char*, std::size_t, int) override { return false; }
    long Receive(char*, std::size_t, int) override { return -1; }
    void Close() override
    {
        if (m_inner)
            m_inner->Close();
    }
    void Abort() override
    {
        if (m_inner)
            m_inner->Abort();
    }
    bool IsOpen() const override { return false; }
    int LastError() const override { return EPROTO; }
    std::string FailureText() const override { return m_failure; }

private:
    std::unique_ptr<Connection> m_inner;
    std::string m_failure;
};

std::string DlError()
{
    // dlerror clears its message as it returns it, so one call fetches it and the null case is
    // handled here.
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown error";
}

// The module's entry, or nothing with why set. Only a module fit to be the program's own
// (posix/OwnFiles.h) is loaded, from the descriptor it was checked on; it stays loaded,
// and that descriptor open, for the process's life.
TlsModuleCreate OpenModule(const std::string& folder, std::string& why)
{
    OwnFile file;
    if (!OpenOwnFile(folder, TLS_MODULE_FILE, file, why)) {
        why = "the TLS module cannot be loaded (" + why + ")";
        return nullptr;
    }
    void* module = ::dlopen(file.DescriptorPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        why = "the TLS module cannot be loaded (" + DlError() + ")";
        return nullptr;
    }
    file.KeepOpen();
    const auto* build = static_cast<const char*>(::dlsym(module, TLS_MODULE_BUILD_SYMBOL));
    auto create = reinterpret_cast<TlsModuleCreate>(::dlsym(module, TLS_MODULE_CREATE_SYMBOL));
    if (build == nullptr || create == nullptr || std::strcmp(build, QUILLBOX_VERSION) != 0) {
        why = "the TLS module " + file.Path() + " is not of this program's build";
        return nullptr;
    }
    return create;
}

}  // namespace

TlsFactory LoadTlsModule(const std::string& folder)
{
    std::string why;
    const TlsModuleCreate create = OpenModule(folder, why);
    return [create, why](std::unique_ptr<Connection> inner, const TlsPeer& peer) -> std::unique_ptr<TlsConnection> {
        if (!inner)
            inner = CreateTcpConnection();
        if (create == nullptr)
            return std::make_unique<UnavailableTls>(std::move(inner), why);
        return std::unique_ptr<TlsConnection>(create(inner.release(), &peer));
    };
}

std::unique_ptr<TlsConnection> CreateTlsConnectionOnDemand(std::unique_ptr<Connection> inner, const TlsPeer& peer)
{
    static const TlsFactory factory = LoadTlsModule(OwnFileFolder(MODULE_FOLDER_FROM_PROGRAM));
    return factory(std::move(inner), peer);
}

}  // namespace platform
