/*
 * Runs OpenSSL directly on a connected blocking socket. Connect sets all that the handshake checks
 * before SSL_connect runs, and Write and Read need it to have succeeded. A failed Connect leaves
 * its partial state to Session's destructor.
 */
#include "BareTls.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "BareSocket.h"

struct BareTls::Session {
    bare::Socket socket = bare::kNoSocket;
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;

    // SSL_set_fd does not hand over the descriptor, so it is closed here, after the SSL object
    // that uses it.
    ~Session()
    {
        if (ssl != nullptr)
            SSL_free(ssl);
        if (context != nullptr)
            SSL_CTX_free(context);
        bare::Close(socket);
    }
};

BareTls::BareTls() : m_session(std::make_unique<Session>()) {}

BareTls::~BareTls() = default;

bool BareTls::Connect(const char* host, unsigned short port)
{
    Session& s = *m_session;
    s.socket = bare::ConnectToHost(host, port);
    if (s.socket == bare::kNoSocket)
        return false;
    s.context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(s.context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(s.context);
    SSL_CTX_set_verify(s.context, SSL_VERIFY_PEER, nullptr);
    s.ssl = SSL_new(s.context);
    // The first call sets the name the certificate must match, or SSL_connect fails under
    // SSL_VERIFY_PEER; the second sends the name to the server (SNI), which may choose its
    // certificate by it.
    SSL_set1_host(s.ssl, host);
    SSL_set_tlsext_host_name(s.ssl, host);
    SSL_set_fd(s.ssl, static_cast<int>(s.socket));
    return SSL_connect(s.ssl) == 1;
}

bool BareTls::Write(const char* data, std::size_t length)
{
    std::size_t written = 0;
    return SSL_write_ex(m_session->ssl, data, length, &written) == 1 && written == length;
}

long BareTls::Read(char* buffer, std::size_t room)
{
    std::size_t got = 0;
    return SSL_read_ex(m_session->ssl, buffer, room, &got) == 1 ? static_cast<long>(got) : -1;
}
