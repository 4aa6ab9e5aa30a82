// Encrypted stream over OpenSSL. The TLS records pass through two memory buffers that
// this class moves to and from the inner stream, so one code path serves TLS from the
// first byte and an upgrade in place, over a TCP connection or any other stream.
#include "platform/Tls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Deadline.h"
#include "platform/TlsFailure.h"

namespace platform {

namespace {

// Enough for two full records per read from the inner stream.
constexpr std::size_t kReceiveChunk = 34 * 1024;
// Plain text handed to OpenSSL per write: bounds the encrypted bytes held before sending.
constexpr std::size_t kSendChunk = 64 * 1024;

bool IsAddress(const std::string& host)
{
    unsigned char bytes[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), bytes) == 1 || ::inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

// The verifier's verdict in the words of TlsFailure.
std::string VerifyFailureText(long result, const std::string& host)
{
    switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return TlsFailureText(TlsFailure::Expired, host);
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return TlsFailureText(TlsFailure::NotYetValid, host);
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TlsFailureText(TlsFailure::NameMismatch, host);
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return TlsFailureText(TlsFailure::UnknownIssuer, host);
    default:
        return TlsFailureText(TlsFailure::Refused, host, X509_verify_cert_error_string(result));
    }
}

class OpenSslConnection final : public TlsConnection {
public:
    OpenSslConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer)
        : m_inner(std::move(inner)), m_peer(peer)
    {
    }

    ~OpenSslConnection() override { Close(); }

    ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) override
    {
        Close();
        const ConnectResult connected = m_inner->Connect(host, port, timeoutMs);
        if (connected != ConnectResult::Connected) {
            m_lastError = m_inner->LastError();
            return connected;
        }
        return Handshake(timeoutMs) ? ConnectResult::Connected : ConnectResult::NotSecured;
    }

    bool Handshake(int timeoutMs) override
    {
        FreeSession();
        m_failure.clear();
        if (const std::optional<TlsRefusal> refusal = RefusalBeforeHandshake(m_inner->IsOpen(), m_peer, m_pinned))
            return Fail(refusal->failure, refusal->detail);
        if (!SetUp())
            return Fail(TlsFailure::Protocol, OpenSslReason("cannot set up TLS"));

        const Deadline deadline(timeoutMs);
        std::size_t seen = 0;  // of the server's first two bytes, checked to begin a TLS record
        char start[2];
        for (;;) {
            ERR_clear_error();
            const int result = SSL_connect(m_ssl);
            const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(m_ssl, result);
            // What OpenSSL wrote goes out first, an alert after a refusal included.
            const bool flushed = Flush(deadline.Left());
            if (error == SSL_ERROR_NONE && flushed)
                break;
            if (error == SSL_ERROR_WANT_READ && flushed) {
                const long got = Fill(deadline.Left());
                if (got <= 0)
                    return FailStream(got);
                // A plain-text answer in words rather than OpenSSL's "wrong version number".
                for (long i = 0; i < got && seen < sizeof start; ++i)
                    start[seen++] = m_in[static_cast<std::size_t>(i)];
                if (!CanStartTlsRecord(start, seen))
                    return Fail(TlsFailure::Protocol, kNotTlsDetail);
                continue;
            }
            if (!flushed && error != SSL_ERROR_SSL)
                return FailStream(-1);
            return FailHandshake();
        }
        // SSL_VERIFY_PEER has refused every other outcome; this is belt and braces.
        if (SSL_get0_peer_certificate(m_ssl) == nullptr || SSL_get_verify_result(m_ssl) != X509_V_OK)
            return FailHandshake();
        m_ready = true;
        return true;
    }

    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return SendEach(data, length, timeoutMs);
    }

    // One piece of at most kSendChunk, encrypted and sent whole: records cannot go out in
    // part. Each wait for room is bounded by timeoutMs.
    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        if (!m_ready) {
            m_lastError = ENOTCONN;
            return -1;
        }
        const std::size_t piece = std::min(length, kSendChunk);
        std::size_t written = 0;
        ERR_clear_error();
        if (SSL_write_ex(m_ssl, data, piece, &written) != 1) {
            Break(EPROTO);
            return -1;
        }
        if (!Flush(timeoutMs)) {
            m_ready = false;
            return -1;
        }
        return static_cast<long>(written);
    }

    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        if (!m_ready) {
            m_lastError = ENOTCONN;
            return -1;
        }
        const Deadline deadline(timeoutMs);
        for (;;) {
            std::size_t got = 0;
            ERR_clear_error();
            if (SSL_read_ex(m_ssl, buffer, room, &got) == 1)
                return static_cast<long>(got);
            const int error = SSL_get_error(m_ssl, 0);
            // A post-handshake message (a session ticket, a key update) may want an answer.
            if (!Flush(deadline.Left())) {
                m_ready = false;
                return -1;
            }
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;  // the server's close_notify
            if (error != SSL_ERROR_WANT_READ) {
                Break(EPROTO);
                return -1;
            }
            const long filled = Fill(deadline.Left());
            if (filled <= 0) {
                if (filled < 0)
                    m_lastError = m_inner->LastError();
                return filled;  // 0: the server closed the connection
            }
        }
    }

    // The waits are the inner stream's.
    void Abort() override { m_inner->Abort(); }

    void Close() override
    {
        if (m_ready) {
            // close_notify, as far as it goes out at once; the server needs no answer.
            ERR_clear_error();
            SSL_shutdown(m_ssl);
            Flush(0);
            m_ready = false;
        }
        FreeSession();
        m_inner->Close();
    }

    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_lastError; }
    FailureCause LastFailureCause() const override { return FailureCauseOf(m_lastError); }
    std::string PeerAddress() const override { return m_inner->PeerAddress(); }
    std::string FailureText() const override { return m_failure; }

private:
    bool SetUp()
    {
        m_context = SSL_CTX_new(TLS_client_method());
        if (m_context == nullptr || SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION) != 1)
            return false;
        SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
        if (m_peer.fingerprint.empty()) {
            if (SSL_CTX_set_default_verify_paths(m_context) != 1)
                return false;
        } else {
            // Pinned: the one certificate counts, whoever signed it and whatever it names.
            SSL_CTX_set_cert_verify_callback(m_context, &OpenSslConnection::VerifyPinned, this);
        }
        m_ssl = SSL_new(m_context);
        if (m_ssl == nullptr)
            return false;
        BIO* incoming = BIO_new(BIO_s_mem());
        BIO* outgoing = BIO_new(BIO_s_mem());
        if (incoming == nullptr || outgoing == nullptr) {
            BIO_free(incoming);
            BIO_free(outgoing);
            return false;
        }
        // Empty means "more to come", not the end of the stream.
        BIO_set_mem_eof_return(incoming, -1);
        BIO_set_mem_eof_return(outgoing, -1);
        SSL_set_bio(m_ssl, incoming, outgoing);
        m_incoming = incoming;
        m_outgoing = outgoing;
        // An IP address is matched against the certificate's IP entries, a name against
        // its DNS names (RFC 6125); only a name goes out as the server name indication.
        const bool address = IsAddress(m_peer.host);
        if (!address && SSL_set_tlsext_host_name(m_ssl, m_peer.host.c_str()) != 1)
            return false;
        if (m_peer.fingerprint.empty()) {
            X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
            // The subject's CN never stands for a name: a CA may have signed a CN that it
            // never checked as a host name, where it checks every subjectAltName.
            X509_VERIFY_PARAM_set_hostflags(param,
                                            X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS | X509_CHECK_FLAG_NEVER_CHECK_SUBJECT);
            const int named = address ? X509_VERIFY_PARAM_set1_ip_asc(param, m_peer.host.c_str())
                                      : X509_VERIFY_PARAM_set1_host(param, m_peer.host.c_str(), m_peer.host.size());
            if (named != 1)
                return false;
        }
        m_in.resize(kReceiveChunk);
        return true;
    }

    static int VerifyPinned(X509_STORE_CTX* store, void* self)
    {
        auto* connection = static_cast<OpenSslConnection*>(self);
        X509* certificate = X509_STORE_CTX_get0_cert(store);
        Sha256 digest{};
        unsigned int size = 0;
        if (certificate == nullptr || X509_digest(certificate, EVP_sha256(), digest.data(), &size) != 1 ||
            size != digest.size()) {
            connection->m_failure = TlsFailureText(TlsFailure::Protocol, connection->m_peer.host, "no server certificate");
            X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
            return 0;
        }
        if (digest != connection->m_pinned) {
            connection->m_failure =
                TlsFailureText(TlsFailure::FingerprintMismatch, connection->m_peer.host, FormatFingerprint(digest));
            X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
            return 0;
        }
        return 1;
    }

    // Sends whatever OpenSSL has written; false when the inner stream refused it.
    bool Flush(int timeoutMs)
    {
        char* data = nullptr;
        const long pending = m_outgoing ? BIO_get_mem_data(m_outgoing, &data) : 0;
        if (pending <= 0)
            return true;
        const bool sent = m_inner->SendAll(data, static_cast<std::size_t>(pending), timeoutMs);
        (void)BIO_reset(m_outgoing);
        if (!sent)
            m_lastError = m_inner->LastError();
        return sent;
    }

    // Receives from the inner stream into OpenSSL: the byte count, 0 when the server
    // closed the connection, -1 on failure.
    long Fill(int timeoutMs)
    {
        const long got = m_inner->Receive(m_in.data(), m_in.size(), timeoutMs);
        if (got > 0)
            BIO_write(m_incoming, m_in.data(), static_cast<int>(got));
        return got;
    }

    bool FailHandshake()
    {
        if (!m_failure.empty())
            return FailWith(m_failure);
        const long verdict = SSL_get_verify_result(m_ssl);
        if (verdict != X509_V_OK)
            return FailWith(VerifyFailureText(verdict, m_peer.host));
        // OpenSSL numbers the reason of a received alert from 1000 on, by its description.
        const unsigned long error = ERR_peek_last_error();
        const int reason = ERR_GET_REASON(error);
        if (error != 0 && reason == SSL_R_UNSUPPORTED_PROTOCOL)
            return Fail(TlsFailure::Protocol, kTooOldDetail);
        const std::string alert = TlsAlertDetail(reason - SSL_AD_REASON_OFFSET);
        if (error != 0 && !alert.empty())
            return Fail(TlsFailure::Protocol, alert);
        return Fail(TlsFailure::Protocol, OpenSslReason("the server refused the handshake"));
    }

    // The inner stream failed (got < 0) or closed (got == 0) during the handshake.
    bool FailStream(long got)
    {
        if (got < 0)
            m_lastError = m_inner->LastError();
        return Fail(TlsFailure::Protocol, HandshakeStreamDetail(got, m_lastError));
    }

    bool Fail(TlsFailure failure, const std::string& detail = {})
    {
        return FailWith(TlsFailureText(failure, m_peer.host, detail));
    }

    bool FailWith(const std::string& text)
    {
        m_failure = text;
        m_ready = false;
        if (m_lastError == 0)
            m_lastError = EPROTO;
        return false;
    }

    static std::string OpenSslReason(const char* fallback)
    {
        const unsigned long error = ERR_peek_last_error();
        const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
        return reason != nullptr ? reason : fallback;
    }

    // A record failed to decrypt or encrypt: the stream is unusable from here on.
    void Break(int error)
    {
        m_lastError = error;
        m_ready = false;
    }

    void FreeSession()
    {
        if (m_ssl != nullptr)
            SSL_free(m_ssl);  // frees both memory buffers with it
        if (m_context != nullptr)
            SSL_CTX_free(m_context);
        m_ssl = nullptr;
        m_context = nullptr;
        m_incoming = nullptr;
        m_outgoing = nullptr;
        m_ready = false;
    }

    std::unique_ptr<Connection> m_inner;
    TlsPeer m_peer;
    Sha256 m_pinned{};
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_incoming = nullptr;  // owned by m_ssl
    BIO* m_outgoing = nullptr;  // owned by m_ssl
    std::vector<char> m_in;     // one receive from the inner stream
    bool m_ready = false;       // the handshake succeeded and no record has failed since
    int m_lastError = 0;
    std::string m_failure;
};

}  // namespace

std::unique_ptr<TlsConnection> CreateTlsConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer)
{
    return std::make_unique<OpenSslConnection>(inner ? std::move(inner) : CreateTcpConnection(), peer);
}

}  // namespace platform
