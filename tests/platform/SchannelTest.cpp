// SChannel's part of the Windows stream, played by stand-in security functions over
// records made here: the credentials it asks for (TLS 1.2 and 1.3 through SCH_CREDENTIALS,
// SCHANNEL_CRED only where that is refused), and the server's handshake messages after
// the handshake (TLS 1.3 session tickets and key updates, a TLS 1.2 renegotiation, its
// close_notify), which no server on this machine sends to Wine's SChannel.
#ifdef _WIN32
#include "platform/win32/Schannel.h"

#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>
#include <schannel.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/TlsFailure.h"

namespace {

// Two certificates a server may show (self-signed, P-256), and the first one's SHA-256.
const char kCertificate[] =
    "\x30\x82\x01\x7f\x30\x82\x01\x25\xa0\x03\x02\x01\x02\x02\x14\x2d\x70\x59\x69\xc1\x10\xdb\xb2\x5e"
    "\x03\x30\x0e\xbb\xe3\xe2\x01\x16\x15\xef\xa3\x30\x0a\x06\x08\x2a\x86\x48\xce\x3d\x04\x03\x02\x30"
    "\x14\x31\x12\x30\x10\x06\x03\x55\x04\x03\x0c\x09\x6d\x61\x69\x6c\x2e\x74\x65\x73\x74\x30\x20\x17"
    "\x0d\x32\x37\x30\x31\x30\x34\x32\x30\x35\x33\x34\x34\x5a\x18\x0f\x32\x31\x32\x36\x31\x32\x31\x31"
    "\x32\x30\x35\x33\x34\x34\x5a\x30\x14\x31\x12\x30\x10\x06\x03\x55\x04\x03\x0c\x09\x6d\x61\x69\x6c"
    "\x2e\x74\x65\x73\x74\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86\x48\xce"
    "\x3d\x03\x01\x07\x03\x42\x00\x04\xf6\x57\x94\x92\xbe\xfe\x9c\x9e\xf1\xcb\x4b\x7a\xbe\xab\xc5\x03"
    "\x03\x9a\x0c\xa7\x1e\x2e\xc9\x79\x1b\x5b\x45\xb8\xef\x7a\x83\x12\x32\xd6\xf2\x04\xa1\xc9\xc5\x22"
    "\xa0\x71\x32\x9f\xc5\x0a\xd3\xef\x8d\xbc\x8e\x9b\x0d\x5e\x70\x4b\xe5\x00\xc7\x6f\x31\x78\xe4\x74"
    "\xa3\x53\x30\x51\x30\x1d\x06\x03\x55\x1d\x0e\x04\x16\x04\x14\xf3\x67\xf9\x98\xc4\x89\xf1\x86\x04"
    "\xfc\xc9\xfe\x4b\x8e\xa5\x48\x65\x80\x23\xc6\x30\x1f\x06\x03\x55\x1d\x23\x04\x18\x30\x16\x80\x14"
    "\xf3\x67\xf9\x98\xc4\x89\xf1\x86\x04\xfc\xc9\xfe\x4b\x8e\xa5\x48\x65\x80\x23\xc6\x30\x0f\x06\x03"
    "\x55\x1d\x13\x01\x01\xff\x04\x05\x30\x03\x01\x01\xff\x30\x0a\x06\x08\x2a\x86\x48\xce\x3d\x04\x03"
    "\x02\x03\x48\x00\x30\x45\x02\x21\x00\xb3\x5e\xb2\x47\xbe\x53\x66\x6c\x21\xff\x8e\xe4\x84\x57\x9d"
    "\x8b\xcd\x15\x6d\x96\xd1\xa8\x85\x23\xdc\x33\x6d\x8d\x35\x7a\xcd\x1e\x02\x20\x77\x7b\x51\x91\xf4"
    "\x6a\xe9\x2f\xfd\xef\x27\x29\xc1\xc7\x01\x55\x51\xeb\x54\x44\x57\xa0\xef\x44\x84\x90\x42\x38\xa8"
    "\x1b\x70\xe0";
// Shown only after a renegotiation, in the one case where the pinned fingerprint must stop
// matching.
const char kOtherCertificate[] =
    "\x30\x82\x01\x81\x30\x82\x01\x27\xa0\x03\x02\x01\x02\x02\x14\x05\x11\x16\xf5\x87\xca\x7b\x4b\x1e"
    "\xea\x71\x26\x16\xf3\xa2\x86\xd3\x61\x59\x74\x30\x0a\x06\x08\x2a\x86\x48\xce\x3d\x04\x03\x02\x30"
    "\x15\x31\x13\x30\x11\x06\x03\x55\x04\x03\x0c\x0a\x6f\x74\x68\x65\x72\x2e\x74\x65\x73\x74\x30\x20"
    "\x17\x0d\x32\x37\x30\x31\x30\x34\x32\x30\x35\x33\x34\x34\x5a\x18\x0f\x32\x31\x32\x36\x31\x32\x31"
    "\x31\x32\x30\x35\x33\x34\x34\x5a\x30\x15\x31\x13\x30\x11\x06\x03\x55\x04\x03\x0c\x0a\x6f\x74\x68"
    "\x65\x72\x2e\x74\x65\x73\x74\x30\x59\x30\x13\x06\x07\x2a\x86\x48\xce\x3d\x02\x01\x06\x08\x2a\x86"
    "\x48\xce\x3d\x03\x01\x07\x03\x42\x00\x04\x4d\xa0\x8a\x4e\xbe\xbd\xda\xd4\x08\x3c\xb6\xb9\xf6\xd8"
    "\xc2\xc5\xf3\xd2\xec\x13\x38\x99\x50\xa7\x0b\x2e\x10\xc8\x6f\xc2\x1e\x76\x15\xef\xea\xda\x8d\xdd"
    "\x55\x53\x0e\x4c\x11\xb3\xf2\xf8\x2c\x92\xca\x4a\xd7\x4d\xb6\x4b\x6a\x36\xf5\xc2\xe8\x90\x6f\xfb"
    "\x2b\x75\xa3\x53\x30\x51\x30\x1d\x06\x03\x55\x1d\x0e\x04\x16\x04\x14\xb9\x0a\x1f\xf3\x98\x67\x50"
    "\x50\xfd\xec\xbc\x4f\x2b\x58\x55\x34\x6e\x49\xa6\x06\x30\x1f\x06\x03\x55\x1d\x23\x04\x18\x30\x16"
    "\x80\x14\xb9\x0a\x1f\xf3\x98\x67\x50\x50\xfd\xec\xbc\x4f\x2b\x58\x55\x34\x6e\x49\xa6\x06\x30\x0f"
    "\x06\x03\x55\x1d\x13\x01\x01\xff\x04\x05\x30\x03\x01\x01\xff\x30\x0a\x06\x08\x2a\x86\x48\xce\x3d"
    "\x04\x03\x02\x03\x48\x00\x30\x45\x02\x20\x73\xb4\x66\xf8\x7c\xe9\xd2\x4c\xe9\xaa\x6d\xde\x3f\x8b"
    "\xeb\x9d\x0c\xfa\x73\x74\xf8\x09\x25\xa7\x8c\x41\xa1\xc4\xc1\xe0\xd6\x59\x02\x21\x00\xc7\xe5\xf8"
    "\x92\x25\xf8\x7a\xa3\x09\xb9\x61\x79\xec\xb6\x99\xc3\xe8\xd7\xe9\x8a\x5a\xc0\xa5\x80\x54\x21\x70"
    "\x8b\x4f\x4c\xa2\x83";
// Belongs to kCertificate and has to be worked out anew whenever those bytes change, or every
// stream here fails its certificate check.
const char kFingerprint[] = "6f175d582af233bf09ecc1a5305b6113637e7f8e3df3ba9cad8525f4da865919";

// The stand-in's records have TLS's header (type, version 3.3, length) and a plain body;
// a handshake record's first byte says which message it is.
enum : unsigned char { kAlert = 21, kHandshake = 22, kData = 23 };
enum : char { kServerDone = 'F', kTicket = 'T', kKeyUpdate = 'K', kHelloRequest = 'H' };

// Puts the five header bytes before the body, the length with its high byte first: a body of 300
// bytes gives 1 and 44. Two bytes hold the length, so a body must stay below 65536.
std::string Record(unsigned char type, const std::string& body)
{
    return std::string{static_cast<char>(type), 3, 3, static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 0xFF)} +
           body;
}
// One message byte after the header makes each of these records six bytes long, which the split
// cases below count on.
std::string Handshake(char message) { return Record(kHandshake, std::string(1, message)); }
std::string Data(const std::string& text) { return Record(kData, text); }

// The length of the whole record at data, or 0 while it is not all there.
std::size_t RecordLength(const void* data, std::size_t length)
{
    // Read as unsigned, since a length byte above 127 would otherwise become negative and spoil
    // the sum.
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Without all five header bytes the length cannot be read yet.
    if (length < 5)
        return 0;
    // The header counts only the body, so its own five bytes are added: length bytes 0 and 9 mean
    // a record of 14.
    const std::size_t whole = 5 + (static_cast<std::size_t>(bytes[3]) << 8 | bytes[4]);
    // With more than one record in the buffer this is the length of the first; the callers report
    // the rest as extra.
    return whole <= length ? whole : 0;
}

// What the stand-in functions share with the test; one test at a time.
struct StandIn {
    // Makes Acquire turn down SCH_CREDENTIALS, so that the client has to try the older structure.
    bool refusesSchCredentials = false;
    // The protocol version Query reports as negotiated. Nothing here derives it from the
    // credentials, so a test that changes one may have to change the other.
    DWORD agreed = SP_PROT_TLS1_3_CLIENT;
    std::vector<DWORD> credentialVersions;  // of each AcquireCredentialsHandle
    DWORD disabledProtocols = 0;            // what SCH_CREDENTIALS disabled
    DWORD enabledProtocols = 0;             // what SCHANNEL_CRED enabled
    PCCERT_CONTEXT certificate = nullptr;   // what the server shows
    PCCERT_CONTEXT renegotiatedCertificate = nullptr;  // what it shows after a renegotiation
    // Set by a hello request and kept until the next Reset.
    bool renegotiating = false;
    // Set when the server's handshake ends after such a request; from then on Query may show the
    // other certificate.
    bool renegotiated = false;
    int handshakeMessages = 0;  // after the handshake, taken by InitializeSecurityContext
    // Give counts up and FreeBuffer counts down, so anything but zero at the end means a buffer
    // was leaked or freed twice.
    int buffersHeld = 0;        // given out and not freed yet
};
// Global because the signatures of the security functions are fixed and leave no room for a
// pointer of the test's own. Reset sets it and the fixture's destructor clears it.
StandIn* g_standIn = nullptr;

// Hands the client a token in memory allocated here. The client then owns it and has to return it
// through FreeContextBuffer, which is FreeBuffer in this table.
void Give(PSecBufferDesc output, const std::string& token)
{
    // No terminator is added; the length travels in the buffer description.
    char* copy = new char[token.size()];
    token.copy(copy, token.size());
    output->pBuffers[0] = {static_cast<unsigned long>(token.size()), SECBUFFER_TOKEN, copy};
    ++g_standIn->buffersHeld;
}

// Reports how many bytes at the end of the input were not used. The pointer stays null, so the
// client must find them by counting back from the end of its own buffer. With nothing left over
// the buffer is not touched, and its type tells the client so.
void Extra(SecBuffer& buffer, std::size_t length)
{
    if (length > 0)
        buffer = {static_cast<unsigned long>(length), SECBUFFER_EXTRA, nullptr};
}

SECURITY_STATUS WINAPI Acquire(SEC_WCHAR*, SEC_WCHAR*, unsigned long, void*, void* data, SEC_GET_KEY_FN, void*,
                               PCredHandle credentials, PTimeStamp)
{
    // Both credential structures begin with their version, so it can be read before knowing which
    // of the two was passed.
    const DWORD version = *static_cast<const DWORD*>(data);
    g_standIn->credentialVersions.push_back(version);
    if (version == SCH_CREDENTIALS_VERSION) {
        if (g_standIn->refusesSchCredentials)
            return SEC_E_UNKNOWN_CREDENTIALS;  // a system before Windows 10 1809
        const auto* given = static_cast<const SCH_CREDENTIALS*>(data);
        // Records the disabled protocols only when exactly one parameter block is given; otherwise
        // the field stays 0 and the test for the old versions fails.
        if (given->cTlsParameters == 1)
            g_standIn->disabledProtocols = given->pTlsParameters[0].grbitDisabledProtocols;
    } else {
        g_standIn->enabledProtocols = static_cast<const SCHANNEL_CRED*>(data)->grbitEnabledProtocols;
    }
    // A made-up handle: none of the functions here looks at its value.
    credentials->dwLower = credentials->dwUpper = 1;
    return SEC_E_OK;
}

// Tells its three uses apart by the pointers: no context is the client's first call, no input is
// the close, and anything else brings records from the server. It takes one record per call, so
// two tickets received together need two calls.
SECURITY_STATUS WINAPI Initialize(PCredHandle, PCtxtHandle context, SEC_WCHAR*, unsigned long, unsigned long,
                                  unsigned long, PSecBufferDesc input, unsigned long, PCtxtHandle made,
                                  PSecBufferDesc output, unsigned long*, PTimeStamp)
{
    StandIn& s = *g_standIn;
    if (context == nullptr) {
        made->dwLower = made->dwUpper = 1;
        Give(output, "client hello");
        // The client hello is only the beginning: the client must send it and come back with the
        // server's answer.
        return SEC_I_CONTINUE_NEEDED;
    }
    if (input == nullptr) {  // the close, after SCHANNEL_SHUTDOWN
        Give(output, "close notify");
        return SEC_E_OK;
    }
    SecBuffer& token = input->pBuffers[0];
    const std::size_t length = RecordLength(token.pvBuffer, token.cbBuffer);
    // Nothing has been used up, so the client must keep these bytes and call again with more
    // behind them.
    if (length == 0)
        return SEC_E_INCOMPLETE_MESSAGE;
    const char* record = static_cast<const char*>(token.pvBuffer);
    // Only handshake records belong here, and one with an empty body would have no message byte to
    // read below.
    if (static_cast<unsigned char>(record[0]) != kHandshake || length < 6)
        return SEC_E_ILLEGAL_MESSAGE;
    SECURITY_STATUS status = SEC_E_OK;
    switch (record[5]) {
    case kServerDone:
        // At the end of the first handshake this stays false, because no hello request has come;
        // after one it becomes true.
        s.renegotiated = s.renegotiating;
        break;
    // A ticket needs no answer, so the client gets no token to send.
    case kTicket:
        ++s.handshakeMessages;
        break;
    case kKeyUpdate:
        ++s.handshakeMessages;
        Give(output, "key update");
        break;
    case kHelloRequest:
        ++s.handshakeMessages;
        s.renegotiating = true;
        Give(output, "client hello again");
        // Opens a new handshake on the existing context: the client has to send the token and go
        // on receiving until the server's part is done.
        status = SEC_I_CONTINUE_NEEDED;
        break;
    default:
        return SEC_E_ILLEGAL_MESSAGE;
    }
    // Whatever follows the record goes back as extra: a ticket with a 7-byte data record behind it
    // leaves 7. Dropping these bytes would lose text that arrived along with a handshake message.
    Extra(input->pBuffers[1], token.cbBuffer - length);
    return status;
}

// Decrypts nothing (the bodies are plain): a data record's text, a handshake record
// handed back whole with what follows for InitializeSecurityContext, an alert as the close.
SECURITY_STATUS WINAPI Decrypt(PCtxtHandle, PSecBufferDesc message, unsigned long, unsigned long*)
{
    SecBuffer* b = message->pBuffers;
    char* data = static_cast<char*>(b[0].pvBuffer);
    // Taken before b[0] is overwritten below, since the extra bytes are worked out from it.
    const std::size_t held = b[0].cbBuffer;
    const std::size_t length = RecordLength(data, held);
    if (length == 0)
        return SEC_E_INCOMPLETE_MESSAGE;
    b[0] = {5, SECBUFFER_STREAM_HEADER, data};
    switch (static_cast<unsigned char>(data[0])) {
    case kData:
        // The text is not copied: the buffer points into the client's own memory, just past the
        // header. For "d", a ticket and "e" in 18 bytes, this gives one byte of text and 12 extra.
        b[1] = {static_cast<unsigned long>(length - 5), SECBUFFER_DATA, data + 5};
        b[2] = {0, SECBUFFER_STREAM_TRAILER, data + length};
        Extra(b[3], held - length);
        return SEC_E_OK;
    case kHandshake:
        // Counts the record itself as extra, unlike the other cases, because Initialize still has
        // to read it: a ticket and "e" held in 12 bytes give 12.
        Extra(b[3], held);
        return SEC_I_RENEGOTIATE;
    case kAlert:
        // The stream ends here, whatever else has arrived behind the alert.
        Extra(b[3], held - length);
        return SEC_I_CONTEXT_EXPIRED;
    // The case with record type 99 comes here; it stands for a record that was damaged on the way.
    default:
        return SEC_E_DECRYPT_FAILURE;
    }
}

// Leaves the text in b[1] as it is and fills in only the header in front of it.
SECURITY_STATUS WINAPI Encrypt(PCtxtHandle, unsigned long, PSecBufferDesc message, unsigned long)
{
    SecBuffer* b = message->pBuffers;
    // Builds a record around a dummy body of the same size and keeps its first five bytes, so the
    // length in the header fits the text.
    const std::string header = Record(kData, std::string(b[1].cbBuffer, '\0')).substr(0, 5);
    header.copy(static_cast<char*>(b[0].pvBuffer), 5);
    b[0].cbBuffer = 5;
    // The client must send the lengths set here and not the sizes from Query: one byte of text
    // makes 6 bytes on the wire, not 22.
    b[2].cbBuffer = 0;  // shorter than the sizes said, as AES-GCM's is
    return SEC_E_OK;
}

SECURITY_STATUS WINAPI Query(PCtxtHandle, unsigned long attribute, void* buffer)
{
    StandIn& s = *g_standIn;
    switch (attribute) {
    case SECPKG_ATTR_CONNECTION_INFO:
        *static_cast<SecPkgContext_ConnectionInfo*>(buffer) = {};
        static_cast<SecPkgContext_ConnectionInfo*>(buffer)->dwProtocol = s.agreed;
        return SEC_E_OK;
    // In order: header, trailer, largest message, number of buffers and block size. Header and
    // trailer are the room the client has to leave around its text.
    case SECPKG_ATTR_STREAM_SIZES:
        *static_cast<SecPkgContext_StreamSizes*>(buffer) = {5, 16, 16384, 4, 16};
        return SEC_E_OK;
    // Duplicating adds a reference, which the client has to free; the fixture's own reference
    // stays valid. After a renegotiation the first certificate is still shown unless the test set
    // another.
    case SECPKG_ATTR_REMOTE_CERT_CONTEXT:
        *static_cast<PCCERT_CONTEXT*>(buffer) = ::CertDuplicateCertificateContext(
            s.renegotiated && s.renegotiatedCertificate ? s.renegotiatedCertificate : s.certificate);
        return SEC_E_OK;
    default:
        return SEC_E_UNSUPPORTED_FUNCTION;
    }
}

SECURITY_STATUS WINAPI FreeBuffer(void* buffer)
{
    // Has to match the new char[] in Give.
    delete[] static_cast<char*>(buffer);
    --g_standIn->buffersHeld;
    return SEC_E_OK;
}

SECURITY_STATUS WINAPI Nothing(PCtxtHandle) { return SEC_E_OK; }
SECURITY_STATUS WINAPI NothingToFree(PCredHandle) { return SEC_E_OK; }
// Ignores the shutdown token; Initialize recognizes the close by its missing input instead.
SECURITY_STATUS WINAPI Applied(PCtxtHandle, PSecBufferDesc) { return SEC_E_OK; }

SecurityFunctionTableW StandInFunctions()
{
    SecurityFunctionTableW table{};
    table.dwVersion = SECURITY_SUPPORT_PROVIDER_INTERFACE_VERSION;
    table.AcquireCredentialsHandleW = Acquire;
    table.FreeCredentialsHandle = NothingToFree;
    table.InitializeSecurityContextW = Initialize;
    table.DeleteSecurityContext = Nothing;
    table.ApplyControlToken = Applied;
    table.QueryContextAttributesW = Query;
    table.FreeContextBuffer = FreeBuffer;
    table.EncryptMessage = Encrypt;
    table.DecryptMessage = Decrypt;
    return table;
}

// The server's side of the wire: what it sends, a piece per receive, and what it got.
class ServerBytes final : public platform::Connection {
public:
    // Keeps a reference to the caller's string, because the stream takes over this object while
    // the test still wants to see what was sent. The string has to outlive the stream.
    explicit ServerBytes(std::deque<std::string> pieces, std::string& received)
        : m_pieces(std::move(pieces)), m_received(received)
    {
    }
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        m_open = true;
        return platform::ConnectResult::Connected;
    }
    bool SendAll(const char* data, std::size_t length, int) override
    {
        // Appends without a separator, so separate sends run together, as in "client helloclose
        // notify".
        m_received.append(data, length);
        return true;
    }
    long Receive(char* buffer, std::size_t room, int) override
    {
        if (m_pieces.empty())
            return 0;  // the server closed
        // Gives bytes from one piece only, never from two, so the test decides where the receives
        // split. What does not fit stays for the next call. A piece must not be empty, as its 0
        // would look like the server closing.
        std::string& piece = m_pieces.front();
        const std::size_t given = std::min(room, piece.size());
        piece.copy(buffer, given);
        piece.erase(0, given);
        if (piece.empty())
            m_pieces.pop_front();
        return static_cast<long>(given);
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int LastError() const override { return 0; }

private:
    std::deque<std::string> m_pieces;
    std::string& m_received;
    bool m_open = false;
};

class Schannel : public ::testing::Test {
protected:
    Schannel() { Reset(); }
    ~Schannel() override
    {
        ::CertFreeCertificateContext(certificate);
        ::CertFreeCertificateContext(otherCertificate);
        g_standIn = nullptr;
    }
    // A fresh stand-in, the server showing certificate, and otherCertificate after a
    // renegotiation when renegotiatesToOther.
    void Reset(bool renegotiatesToOther = false)
    {
        // Clears the counters and flags of an earlier case, so a test with several cases can check
        // each from zero.
        standIn = StandIn{};
        standIn.certificate = certificate;
        standIn.renegotiatedCertificate = renegotiatesToOther ? otherCertificate : nullptr;
        g_standIn = &standIn;
        received.clear();
    }
    static PCCERT_CONTEXT Certificate(const char* der, std::size_t length)
    {
        return ::CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der),
                                              static_cast<DWORD>(length));
    }
    // A stream, pinned to the first certificate, whose server sends pieces.
    std::unique_ptr<platform::TlsConnection> Stream(std::deque<std::string> pieces)
    {
        // The stream gets its functions from this table in place of the system's, and the scripted
        // server in place of a socket.
        return platform::CreateSchannelConnection(std::make_unique<ServerBytes>(std::move(pieces), received),
                                                  {"mail.test", kFingerprint}, functions);
    }
    // Everything the stream gives until it ends: its text, and its last result (0 closed, -1 broken).
    static std::string ReadAll(platform::TlsConnection& tls, long& last)
    {
        std::string text;
        char buffer[64];
        // A single receive may return only part of the text, so this goes on until 0 or a negative
        // result, which stays in last for the caller.
        while ((last = tls.Receive(buffer, sizeof buffer, 1000)) > 0)
            text.append(buffer, static_cast<std::size_t>(last));
        return text;
    }

    // The literal's terminator is no part of the certificate, hence the minus one. The length
    // comes from sizeof because the bytes contain zeros, where strlen would stop.
    const PCCERT_CONTEXT certificate = Certificate(kCertificate, sizeof kCertificate - 1);
    const PCCERT_CONTEXT otherCertificate = Certificate(kOtherCertificate, sizeof kOtherCertificate - 1);
    StandIn standIn;
    SecurityFunctionTableW functions = StandInFunctions();
    std::string received;  // what the client sent
};

TEST_F(Schannel, AsksForTls12And13ThroughSchCredentialsWithTheOlderOnesDisabled)
{
    // One record is the server's whole part of the handshake here.
    auto tls = Stream({Handshake(kServerDone)});
    ASSERT_EQ(tls->Connect("mail.test", 995, 1000), platform::ConnectResult::Connected) << tls->FailureText();
    // Exactly one entry: once SCH_CREDENTIALS is accepted the older structure must not be tried.
    EXPECT_EQ(standIn.credentialVersions, std::vector<DWORD>{SCH_CREDENTIALS_VERSION});
    // Each version is tested by itself, so a mask that forgets one of them fails and names it.
    for (const DWORD old : {SP_PROT_SSL3_CLIENT, SP_PROT_TLS1_0_CLIENT, SP_PROT_TLS1_1_CLIENT})
        EXPECT_NE(standIn.disabledProtocols & old, 0u) << std::hex << old;
    // The other half of the rule: neither of the two wanted versions may be disabled along with
    // the old ones.
    EXPECT_EQ(standIn.disabledProtocols & (SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT), 0u);
    EXPECT_EQ(received, "client hello");
    tls->Close();
    EXPECT_EQ(received, "client helloclose notify");
    EXPECT_EQ(standIn.buffersHeld, 0);
}

TEST_F(Schannel, ASystemThatRefusesSchCredentialsGetsSchannelCredWithTls12Alone)
{
    standIn.refusesSchCredentials = true;
    standIn.agreed = SP_PROT_TLS1_2_CLIENT;
    auto tls = Stream({Handshake(kServerDone), Data("+OK\r\n")});
    ASSERT_EQ(tls->Connect("mail.test", 995, 1000), platform::ConnectResult::Connected) << tls->FailureText();
    // The order counts: the newer structure first, the older one only after its refusal.
    EXPECT_EQ(standIn.credentialVersions, (std::vector<DWORD>{SCH_CREDENTIALS_VERSION, SCHANNEL_CRED_VERSION}));
    // Compared for equality, so any further version enabled here would fail the test.
    EXPECT_EQ(standIn.enabledProtocols, static_cast<DWORD>(SP_PROT_TLS1_2_CLIENT));
    long last = 0;
    EXPECT_EQ(ReadAll(*tls, last), "+OK\r\n");
}

TEST_F(Schannel, AnAgreedVersionOlderThanTls12IsRefused)
{
    for (const DWORD agreed : {SP_PROT_TLS1_0_CLIENT, SP_PROT_TLS1_1_CLIENT}) {
        standIn.agreed = agreed;
        auto tls = Stream({Handshake(kServerDone)});
        EXPECT_EQ(tls->Connect("mail.test", 995, 1000), platform::ConnectResult::NotSecured);
        EXPECT_NE(tls->FailureText().find(platform::kTooOldDetail), std::string::npos) << tls->FailureText();
    }
}

// The server's messages after the handshake, in every arrangement over the receives,
// answered as they come; the text around them reads on.
TEST_F(Schannel, HandshakeMessagesAfterTheHandshakeAreAnsweredAndTheTextReadsOn)
{
    // Six bytes, so the split case below gets three pieces of two: the first two end inside the
    // header and only the third completes the record.
    const std::string ticket = Handshake(kTicket);
    // Each row scripts one server and says what the client must read, send and end with. Text that
    // arrived before a failure is still delivered, as "h" shows, while text behind a renegotiation
    // that fails is not, as "i" shows. "junk" comes after close_notify and must never be read.
    const struct {
        const char* name;
        std::deque<std::string> pieces;  // what the server sends, after its part of the handshake
        std::string text;                // what the client reads
        // Running out of pieces counts as a close, and so does close_notify; in the middle of a
        // renegotiation the same silence must give -1.
        long end;                        // how the reading ends: 0 closed, -1 broken
        // The record that ends a handshake is not counted, so a completed renegotiation gives 1,
        // for its hello request.
        int messages;                    // handshake messages InitializeSecurityContext took
        std::string answer;              // what the client sent after its first handshake message
        bool renegotiates = false;       // a TLS 1.2 renegotiation, showing another certificate
    } cases[] = {
        {"two tickets with the end of the handshake", {Handshake(kServerDone) + ticket + ticket + Data("+OK ready\r\n")},
         "+OK ready\r\n", 0, 2, ""},
        {"a ticket in each receive", {Handshake(kServerDone), ticket, ticket, ticket, Data("a")}, "a", 0, 3, ""},
        {"a ticket split over three receives",
         {Handshake(kServerDone) + ticket.substr(0, 2), ticket.substr(2, 2), ticket.substr(4) + Data("b")}, "b", 0, 1, ""},
        {"text, a ticket and text in one receive", {Handshake(kServerDone), Data("d") + ticket + Data("e")}, "de", 0, 1,
         ""},
        {"a key update, answered", {Handshake(kServerDone), Handshake(kKeyUpdate) + Data("c")}, "c", 0, 1, "key update"},
        {"close_notify ends the stream as a close", {Handshake(kServerDone), Data("f") + Record(kAlert, "\x01\x00"), "junk"},
         "f", 0, 0, ""},
        {"a renegotiation, answered with a new handshake",
         {Handshake(kServerDone), Handshake(kHelloRequest), Handshake(kServerDone) + Data("g")}, "g", 0, 1,
         "client hello again"},
        {"a record that does not decrypt breaks the stream", {Handshake(kServerDone), Data("h") + Record(99, "x")}, "h",
         -1, 0, ""},
        {"a renegotiation's handshake split over receives",
         {Handshake(kServerDone), Handshake(kHelloRequest), Handshake(kServerDone).substr(0, 2),
          Handshake(kServerDone).substr(2) + Data("j")},
         "j", 0, 1, "client hello again"},
        {"a server gone in the middle of a renegotiation breaks the stream",
         {Handshake(kServerDone), Handshake(kHelloRequest), Handshake(kServerDone).substr(0, 3)}, "", -1, 1,
         "client hello again"},
        {"a renegotiation that shows another certificate breaks the stream",
         {Handshake(kServerDone), Handshake(kHelloRequest), Handshake(kServerDone) + Data("i")}, "", -1, 1,
         "client hello again", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.renegotiates);
        auto tls = Stream(c.pieces);
        ASSERT_EQ(tls->Connect("mail.test", 995, 1000), platform::ConnectResult::Connected) << tls->FailureText();
        long last = 0;
        EXPECT_EQ(ReadAll(*tls, last), c.text);
        EXPECT_EQ(last, c.end);
        EXPECT_EQ(standIn.handshakeMessages, c.messages);
        // Compares the whole of what was sent, so an answer given twice, or one to a ticket, would
        // fail as well.
        EXPECT_EQ(received, "client hello" + c.answer);
        if (c.renegotiates) {
            // The break must be explained by the certificate and not by some general failure, so
            // the text for a fingerprint mismatch has to be in it.
            const std::string mismatch = platform::TlsFailureText(platform::TlsFailure::FingerprintMismatch, "mail.test");
            EXPECT_NE(tls->FailureText().find(mismatch), std::string::npos) << tls->FailureText();
        }
        // Destroyed before the count, so that a buffer the stream holds until its end is not taken
        // for a leak. This has to hold for the broken streams too.
        tls.reset();
        EXPECT_EQ(standIn.buffersHeld, 0);
    }
}

}  // namespace
#endif  // _WIN32
