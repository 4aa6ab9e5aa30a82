#pragma once
// A TLS server on a loopback port for one client, with certificates made on the spot
// (a CA and a leaf it signs), for cases no real server shows on demand: a certificate
// that names its host only in the subject's CN, a text cut short inside TLS with or
// without the close_notify alert. Linux only (OpenSSL).
//
//   TestCertificates certificates = TestCertificates::Make("localhost", /*dnsName=*/false);
//   TlsTestServer server(certificates, [](TlsTestServer::Stream& s) { s.Send("+OK\r\n"); });
//   ... trust certificates.caFile, connect to 127.0.0.1:server.Port() ...
#ifndef _WIN32
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// A CA, and a server certificate it signed for host: in the subject's CN always, and as
// a DNS name (subjectAltName) when dnsName is true. PEM texts; the CA also in a file of
// its own (caFile, removed with the object) for SSL_CERT_FILE.
struct TestCertificates {
    std::string caPem;
    std::string leafPem;
    std::string leafKeyPem;
    std::string caFile;

    static TestCertificates Make(const std::string& host, bool dnsName);
    TestCertificates() = default;
    TestCertificates(TestCertificates&& other) noexcept;
    TestCertificates& operator=(TestCertificates&&) = delete;
    ~TestCertificates();
};

class TlsTestServer {
public:
    // What the script has of the client: the encrypted stream after the handshake.
    class Stream {
    public:
        explicit Stream(void* ssl) : m_ssl(ssl) {}
        void Send(const std::string& bytes);
        // Reads until the client has sent CR LF; the line without it.
        std::string ReadLine();
        // Ends the script's side: with the close_notify alert, or with the TCP close alone.
        void Close(bool closeNotify);

    private:
        void* m_ssl;
        std::string m_pending;
        bool m_closed = false;
    };
    using Script = std::function<void(Stream&)>;

    // Listens on 127.0.0.1 and serves one client in a thread of its own: the handshake
    // with certificates' leaf, then script, then a close with close_notify unless the
    // script closed already. certificates must outlive the server, and the client must
    // have let go of its connection before the server is destroyed.
    TlsTestServer(const TestCertificates& certificates, Script script);
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    std::uint16_t Port() const { return m_port; }

private:
    void Serve(const TestCertificates& certificates, const Script& script);

    int m_listen = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};
#endif  // _WIN32
