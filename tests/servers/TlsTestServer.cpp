/*
 * Makes a throwaway CA and leaf certificate with OpenSSL, then plays a script over TLS to one
 * client from a thread of its own. The certificates travel as PEM text: Make signs them and writes
 * them out, and Serve parses the leaf and its key again for its own context. The constructor
 * listens before the thread starts, so a caller can connect as soon as it returns. The stream
 * given to the script only borrows the SSL object, which Serve frees once the script is over.
 */
#ifndef _WIN32
#include "servers/TlsTestServer.h"

#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

std::string PemOf(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The BIO owns the bytes data points at, so they are copied before BIO_free.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

std::string PemOf(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher is given, so the key is written unencrypted and Serve can parse it without a
    // passphrase.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

// Takes value in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context names
// both certificates because some values are computed from them: "hash" from the subject's key,
// "keyid" from the issuer's key identifier.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, at the end for -1, so the extension is still ours to free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for key with the subject CN=commonName, valid from an hour ago for a day,
// issued by issuer (itself when issuer is null); signed by the caller.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, long serial, X509* issuer)
{
    X509* certificate = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that may carry extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer != nullptr ? issuer : certificate));
    return certificate;
}

}  // namespace

TestCertificates TestCertificates::Make(const std::string& host, bool dnsName)
{
    TestCertificates made;
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    X509* ca = NewCertificate(caKey, "Quillbox test CA", 1, nullptr);
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must be in the CA before the leaf is built, as the leaf's authority key identifier is taken
    // from it.
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers the extensions; one added later would not
    // match it.
    X509_sign(ca, caKey, EVP_sha256());

    EVP_PKEY* leafKey = EVP_EC_gen("P-256");
    X509* leaf = NewCertificate(leafKey, host.c_str(), 2, ca);
    AddExtension(leaf, ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(leaf, ca, NID_key_usage, "critical,digitalSignature");
    AddExtension(leaf, ca, NID_ext_key_usage, "serverAuth");
    AddExtension(leaf, ca, NID_authority_key_identifier, "keyid");
    if (dnsName)
        AddExtension(leaf, ca, NID_subject_alt_name, ("DNS:" + host).c_str());
    X509_sign(leaf, caKey, EVP_sha256());

    made.caPem = PemOf(ca);
    made.leafPem = PemOf(leaf);
    made.leafKeyPem = PemOf(leafKey);
    // mkstemp writes the real name over the Xs, so this must be a writable array. When it fails,
    // caFile stays empty and the destructor removes nothing.
    char name[] = "/tmp/quillbox-test-ca.XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) {
        ::close(fd);
        made.caFile = name;
        std::ofstream(made.caFile, std::ios::binary) << made.caPem;
    }
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(leafKey);
    EVP_PKEY_free(caKey);
    return made;
}

TestCertificates::TestCertificates(TestCertificates&& other) noexcept
    : caPem(std::move(other.caPem)), leafPem(std::move(other.leafPem)), leafKeyPem(std::move(other.leafKeyPem)),
      caFile(std::move(other.caFile))
{
    // A moved-from string need not be empty. Without the clear, the source's destructor could
    // delete the file the new object now owns.
    other.caFile.clear();
}

TestCertificates::~TestCertificates()
{
    if (!caFile.empty())
        std::remove(caFile.c_str());
}

void TlsTestServer::Stream::Send(const std::string& bytes)
{
    if (!m_closed && !bytes.empty())
        SSL_write(static_cast<SSL*>(m_ssl), bytes.data(), static_cast<int>(bytes.size()));
}

std::string TlsTestServer::Stream::ReadLine()
{
    // One read can bring part of a line or several lines, so what follows the CR LF waits in
    // m_pending: "ab\r\ncd" returns "ab" and keeps "cd". The end of the stream and a failed read
    // return an empty string, just as an empty line does.
    for (;;) {
        const std::size_t end = m_pending.find("\r\n");
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 2);
            return line;
        }
        char buffer[4096];
        const int got = m_closed ? 0 : SSL_read(static_cast<SSL*>(m_ssl), buffer, sizeof buffer);
        if (got <= 0)
            return std::string();
        m_pending.append(buffer, static_cast<std::size_t>(got));
    }
}

void TlsTestServer::Stream::Close(bool closeNotify)
{
    if (m_closed)
        return;
    // A single call sends our alert and does not wait for the client's.
    if (closeNotify)
        SSL_shutdown(static_cast<SSL*>(m_ssl));
    // Only marks the stream as ended; Serve closes the socket after the script returns. The mark
    // also turns Serve's own Close(true) into a no-op, so a script's Close(false) stays without an
    // alert.
    m_closed = true;
}

TlsTestServer::TlsTestServer(const TestCertificates& certificates, Script script)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, so the system picks a free one, which getsockname reads back
    // below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listen, 1);
    socklen_t size = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // certificates is captured by reference, while the script is moved into the thread's own
    // closure.
    m_thread = std::thread([this, &certificates, script = std::move(script)] { Serve(certificates, script); });
}

// The shutdown wakes a thread still polling for a client, so the join need not sit out the ten
// seconds. The descriptor is closed only after the join, because the thread uses it until then.
TlsTestServer::~TlsTestServer()
{
    ::shutdown(m_listen, SHUT_RDWR);
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

void TlsTestServer::Serve(const TestCertificates& certificates, const Script& script)
{
    // A client that has gone makes a write fail here (EPIPE), never end the test program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    pollfd wait{m_listen, POLLIN, 0};
    if (::poll(&wait, 1, 10000) <= 0)
        return;
    const int client = ::accept(m_listen, nullptr, nullptr);
    if (client < 0)
        return;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* leafBio = BIO_new_mem_buf(certificates.leafPem.data(), static_cast<int>(certificates.leafPem.size()));
    BIO* keyBio = BIO_new_mem_buf(certificates.leafKeyPem.data(), static_cast<int>(certificates.leafKeyPem.size()));
    X509* leaf = PEM_read_bio_X509(leafBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(context, leaf);
    SSL_CTX_use_PrivateKey(context, key);
    SSL* ssl = SSL_new(context);
    // SSL_set_fd leaves the socket with the caller, which is why it is closed separately after
    // SSL_free.
    SSL_set_fd(ssl, client);
    // A client that refuses the certificate ends the handshake with an alert.
    if (SSL_accept(ssl) == 1) {
        Stream stream(ssl);
        script(stream);
        stream.Close(true);
    }
    SSL_free(ssl);
    ::close(client);
    X509_free(leaf);
    EVP_PKEY_free(key);
    BIO_free(leafBio);
    BIO_free(keyBio);
    SSL_CTX_free(context);
    ERR_clear_error();
}
#endif  // _WIN32
