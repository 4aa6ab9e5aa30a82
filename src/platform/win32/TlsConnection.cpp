// Encrypted stream over SChannel, the system's own TLS. The handshake checks no
// certificate by itself (manual validation), so the server's certificate is verified
// explicitly once the handshake is done, before a byte of the session goes out: its chain
// (with the certificates the server sent) and the chain's error status, then the SSL
// policy with the host name; or, when a fingerprint is set, the SHA-256 of exactly that
// certificate. Records pass through buffers of this class, over any inner stream.
//
// TLS 1.2 and 1.3 are asked for through SCH_CREDENTIALS (Windows 10 1809 and later), the
// older protocols disabled; only a system that refuses that structure gets SCHANNEL_CRED,
// which can ask for TLS 1.2 alone. Whatever is agreed, an older version is refused. The
// server's handshake messages after the handshake (TLS 1.3 session tickets and key
// updates, a TLS 1.2 renegotiation) are answered as they come, any number in a row, and
// its close_notify ends the stream as a close.
#include "platform/Tls.h"
#include "platform/win32/Schannel.h"

#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>
#include <schannel.h>
#include <sspi.h>
#include <wincrypt.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Deadline.h"
#include "platform/TlsFailure.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

constexpr int kBrokenError = WSAECONNABORTED;  // what a failed record leaves as the error number
constexpr std::size_t kInitialRoom = 40 * 1024;  // a full record with header and trailer, and more
// Records received, and encrypted for sending, per call into the inner stream: every call
// is a round trip to the OS (several under Wine), a record at most 16 KB of text.
constexpr std::size_t kRecordsPerCall = 16;

// Strong cryptography only (none of the weak ciphers and protocols the system keeps), and
// the server verified here, never by SChannel's own rules.
constexpr DWORD kCredentialFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
constexpr DWORD kProtocols = SP_PROT_TLS1_2_CLIENT | SP_PROT_TLS1_3_CLIENT;
constexpr unsigned long kContextWanted = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                         ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                         ISC_REQ_MANUAL_CRED_VALIDATION;

std::string Hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

class SchannelConnection final : public TlsConnection {
public:
    SchannelConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer, const SecurityFunctionTableW& sspi)
        : m_sspi(sspi), m_inner(std::move(inner)), m_peer(peer)
    {
        SecInvalidateHandle(&m_credentials);
        SecInvalidateHandle(&m_context);
    }

    ~SchannelConnection() override { Close(); }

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
        const SECURITY_STATUS acquired = AcquireCredentials();
        if (acquired != SEC_E_OK) {
            SecInvalidateHandle(&m_credentials);
            return Fail(TlsFailure::Protocol, "TLS is not available (" + Hex(static_cast<unsigned long>(acquired)) + ")");
        }
        m_in.resize(kInitialRoom);
        m_inStart = 0;
        m_inLength = 0;
        m_target = Wide(m_peer.host);

        const Deadline deadline(timeoutMs);
        bool first = true;
        bool needData = false;
        bool startChecked = false;  // the server's first bytes begin a TLS record
        for (;;) {
            if (needData) {
                const long got = ReceiveMore(deadline);
                if (got <= 0)
                    return FailStream(got);
                if (!startChecked) {
                    // Else SChannel reads plain text as a record's length and waits for it.
                    if (!CanStartTlsRecord(m_in.data(), m_inLength))
                        return Fail(TlsFailure::Protocol, kNotTlsDetail);
                    startChecked = m_inLength >= 2;
                }
                // A server that chose TLS 1.0 or 1.1 is refused at its hello, whether or not
                // SChannel keeps to the protocols disabled (Wine's does not).
                if (TlsAnswerDetail(m_in.data(), m_inLength) == kTooOldDetail)
                    return Fail(TlsFailure::Protocol, kTooOldDetail);
            }
            SecBuffer in[2] = {{static_cast<unsigned long>(m_inLength), SECBUFFER_TOKEN, m_in.data()},
                               {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
            SecBuffer out[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
            SecBufferDesc outDesc{SECBUFFER_VERSION, 2, out};
            unsigned long granted = 0;
            TimeStamp expiry;
            const SECURITY_STATUS status = m_sspi.InitializeSecurityContextW(
                &m_credentials, first ? nullptr : &m_context, const_cast<SEC_WCHAR*>(m_target.c_str()), kContextWanted, 0,
                0, first ? nullptr : &inDesc, 0, &m_context, &outDesc, &granted, &expiry);
            first = false;
            m_contextMade = true;
            const bool sent = SendTokens(out, deadline);
            if (status == SEC_E_INCOMPLETE_MESSAGE) {
                needData = true;
                continue;
            }
            if (!sent)
                return FailStream(-1);
            if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED || status == SEC_I_INCOMPLETE_CREDENTIALS) {
                KeepUnused(in[1], status);
                if (status == SEC_E_OK)
                    break;
                needData = m_inLength == 0;
                continue;
            }
            // The server's answer, where it tells why, says more than SChannel's status.
            const std::string why = TlsAnswerDetail(m_in.data(), m_inLength);
            if (!why.empty())
                return Fail(TlsFailure::Protocol, why);
            return Fail(TlsFailure::Protocol, "the handshake failed (" + Hex(static_cast<unsigned long>(status)) + ")");
        }
        // A server may pick an older version than the ones enabled; what was agreed counts.
        SecPkgContext_ConnectionInfo info{};
        if (m_sspi.QueryContextAttributesW(&m_context, SECPKG_ATTR_CONNECTION_INFO, &info) != SEC_E_OK)
            return Fail(TlsFailure::Protocol, "no TLS version after the handshake");
        if ((info.dwProtocol & kProtocols) == 0)
            return Fail(TlsFailure::Protocol, kTooOldDetail);
        if (m_sspi.QueryContextAttributesW(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK)
            return Fail(TlsFailure::Protocol, "no record sizes after the handshake");
        const std::size_t record = m_sizes.cbHeader + m_sizes.cbMaximumMessage + m_sizes.cbTrailer;
        if (m_in.size() < kRecordsPerCall * record)
            m_in.resize(kRecordsPerCall * record);
        if (!VerifyServer())
            return false;
        m_ready = true;
        return true;
    }

    bool SendAll(const char* data, std::size_t length, int timeoutMs) override
    {
        return SendEach(data, length, timeoutMs);
    }

    // Records one after the other, as many as the buffer holds, then one send of them
    // whole: records cannot go out in part. Each wait for room is bounded by timeoutMs.
    long Send(const char* data, std::size_t length, int timeoutMs) override
    {
        if (!m_ready) {
            m_lastError = WSAENOTCONN;
            return -1;
        }
        const std::size_t recordRoom = m_sizes.cbHeader + m_sizes.cbMaximumMessage + m_sizes.cbTrailer;
        m_out.resize(kRecordsPerCall * recordRoom);
        std::size_t filled = 0;
        std::size_t taken = 0;
        while (taken < length && filled + recordRoom <= m_out.size()) {
            const std::size_t piece = std::min<std::size_t>(length - taken, m_sizes.cbMaximumMessage);
            char* record = m_out.data() + filled;
            std::memcpy(record + m_sizes.cbHeader, data + taken, piece);
            SecBuffer buffers[4] = {{m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, record},
                                    {static_cast<unsigned long>(piece), SECBUFFER_DATA, record + m_sizes.cbHeader},
                                    {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record + m_sizes.cbHeader + piece},
                                    {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
            if (m_sspi.EncryptMessage(&m_context, 0, &desc, 0) != SEC_E_OK) {
                Break();
                return -1;
            }
            // The trailer may be shorter than STREAM_SIZES says: send what it wrote.
            const std::size_t total = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
            if (buffers[1].pvBuffer != record + buffers[0].cbBuffer)
                std::memmove(record + buffers[0].cbBuffer, buffers[1].pvBuffer, buffers[1].cbBuffer);
            if (buffers[2].pvBuffer != record + buffers[0].cbBuffer + buffers[1].cbBuffer)
                std::memmove(record + buffers[0].cbBuffer + buffers[1].cbBuffer, buffers[2].pvBuffer, buffers[2].cbBuffer);
            filled += total;
            taken += piece;
        }
        if (!m_inner->SendAll(m_out.data(), filled, timeoutMs)) {
            m_lastError = m_inner->LastError();
            m_ready = false;
            return -1;
        }
        return static_cast<long>(taken);
    }

    long Receive(char* buffer, std::size_t room, int timeoutMs) override
    {
        if (!m_ready && m_plainLength == 0) {
            if (m_closed)
                return 0;  // the server's close_notify came before
            if (m_lastError == 0)
                m_lastError = WSAENOTCONN;
            return -1;
        }
        const Deadline deadline(timeoutMs);
        for (;;) {
            // The text of every whole record held, as far as the room goes, before the
            // inner stream is asked for more.
            std::size_t given = TakePlain(buffer, room);
            while (given < room && m_ready) {
                std::size_t copied = 0;
                const Record record = Decrypt(buffer + given, room - given, copied);
                given += copied;
                if (record == Record::Incomplete)
                    break;
                if (record == Record::Failed || (record == Record::Handshake && !AnswerHandshake(deadline)))
                    return given > 0 ? static_cast<long>(given) : -1;  // the next call fails
            }
            if (given > 0)
                return static_cast<long>(given);
            if (m_closed)
                return 0;
            // Nothing whole yet: more comes after what is held.
            const long got = ReceiveMore(deadline);
            if (got <= 0)
                return got;
        }
    }

    // The waits are the inner stream's.
    void Abort() override { m_inner->Abort(); }

    void Close() override
    {
        if (m_ready)
            SendCloseNotify();
        FreeSession();
        m_inner->Close();
    }

    bool IsOpen() const override { return m_inner->IsOpen(); }
    int LastError() const override { return m_lastError; }
    FailureCause LastFailureCause() const override { return FailureCauseOf(m_lastError); }
    std::string PeerAddress() const override { return m_inner->PeerAddress(); }
    std::string FailureText() const override { return m_failure; }

private:
    // Hands out decrypted text kept from an earlier record: the bytes copied.
    std::size_t TakePlain(char* buffer, std::size_t room)
    {
        const std::size_t piece = std::min(room, m_plainLength);
        std::memcpy(buffer, m_plain.data() + m_plainStart, piece);
        m_plainStart += piece;
        m_plainLength -= piece;
        return piece;
    }

    // Acquires m_credentials: TLS 1.2 and 1.3 through SCH_CREDENTIALS, else, where the
    // system refuses it (before Windows 10 1809), TLS 1.2 through SCHANNEL_CRED.
    SECURITY_STATUS AcquireCredentials()
    {
        TLS_PARAMETERS parameters{};
        parameters.grbitDisabledProtocols = ~kProtocols;  // SSL, TLS 1.0 and 1.1 never
        SCH_CREDENTIALS credentials{};
        credentials.dwVersion = SCH_CREDENTIALS_VERSION;
        credentials.dwFlags = kCredentialFlags;
        credentials.cTlsParameters = 1;
        credentials.pTlsParameters = &parameters;
        if (Acquire(&credentials) == SEC_E_OK)
            return SEC_E_OK;
        SCHANNEL_CRED older{};
        older.dwVersion = SCHANNEL_CRED_VERSION;
        older.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
        older.dwFlags = kCredentialFlags;
        return Acquire(&older);
    }

    SECURITY_STATUS Acquire(void* credentials)
    {
        TimeStamp expiry;
        return m_sspi.AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                                nullptr, credentials, nullptr, nullptr, &m_credentials, &expiry);
    }

    // Sends each token that InitializeSecurityContext gave (the next handshake message, or
    // an alert after a failure) and frees them all; false when a send failed.
    bool SendTokens(SecBuffer (&out)[2], const Deadline& deadline)
    {
        bool sent = true;
        for (SecBuffer& buffer : out) {
            if (buffer.pvBuffer != nullptr) {
                if (buffer.BufferType == SECBUFFER_TOKEN && buffer.cbBuffer > 0)
                    sent = sent && m_inner->SendAll(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer,
                                                    deadline.Left());
                m_sspi.FreeContextBuffer(buffer.pvBuffer);
                buffer.pvBuffer = nullptr;
            }
        }
        return sent;
    }

    // What InitializeSecurityContext did not use (extra) is the start of what comes next;
    // it is all used otherwise, unless the call asks for credentials before it goes on.
    void KeepUnused(const SecBuffer& extra, SECURITY_STATUS status)
    {
        if (extra.BufferType == SECBUFFER_EXTRA && extra.cbBuffer > 0 && extra.cbBuffer <= m_inLength) {
            std::memmove(m_in.data(), m_in.data() + m_inStart + m_inLength - extra.cbBuffer, extra.cbBuffer);
            m_inLength = extra.cbBuffer;
        } else if (status != SEC_I_INCOMPLETE_CREDENTIALS) {
            m_inLength = 0;
        }
        m_inStart = 0;
    }

    // Receives more of the server's records after those held (moved to the front first),
    // within the deadline: the bytes received, 0 when the server closed, -1 with
    // m_lastError set.
    long ReceiveMore(const Deadline& deadline)
    {
        if (m_inStart > 0) {
            std::memmove(m_in.data(), m_in.data() + m_inStart, m_inLength);
            m_inStart = 0;
        }
        if (m_inLength == m_in.size())
            m_in.resize(m_in.size() * 2);
        const long got = m_inner->Receive(m_in.data() + m_inLength, m_in.size() - m_inLength, deadline.Left());
        if (got < 0)
            m_lastError = m_inner->LastError();
        if (got > 0)
            m_inLength += static_cast<std::size_t>(got);
        return got;
    }

    // The server's handshake messages after the handshake, which DecryptMessage left in
    // m_in: handed to InitializeSecurityContext, what it answers sent, more received while
    // it needs more, until it is done; a renegotiation that shows another certificate has
    // it verified again. The records after them stay held. False when the stream broke.
    bool AnswerHandshake(const Deadline& deadline)
    {
        bool renegotiated = false;  // a whole new handshake (TLS 1.2), which may bring another certificate
        for (;;) {
            SecBuffer in[2] = {{static_cast<unsigned long>(m_inLength), SECBUFFER_TOKEN, m_in.data() + m_inStart},
                               {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc inDesc{SECBUFFER_VERSION, 2, in};
            SecBuffer out[2] = {{0, SECBUFFER_TOKEN, nullptr}, {0, SECBUFFER_ALERT, nullptr}};
            SecBufferDesc outDesc{SECBUFFER_VERSION, 2, out};
            unsigned long granted = 0;
            TimeStamp expiry;
            const SECURITY_STATUS status = m_sspi.InitializeSecurityContextW(
                &m_credentials, &m_context, const_cast<SEC_WCHAR*>(m_target.c_str()), kContextWanted, 0, 0, &inDesc, 0,
                &m_context, &outDesc, &granted, &expiry);
            if (!SendTokens(out, deadline)) {
                m_lastError = m_inner->LastError();
                m_ready = false;
                return false;
            }
            if (status == SEC_E_INCOMPLETE_MESSAGE) {
                if (ReceiveMore(deadline) <= 0)
                    return Broken();
                continue;
            }
            if (status == SEC_I_CONTEXT_EXPIRED) {
                m_closed = true;
                m_ready = false;
                return true;
            }
            if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED && status != SEC_I_INCOMPLETE_CREDENTIALS)
                return Broken();
            KeepUnused(in[1], status);
            if (status == SEC_E_OK)
                return !renegotiated || SameServer() || VerifyServer() || Broken();
            renegotiated = true;
            if (m_inLength == 0 && ReceiveMore(deadline) <= 0)
                return Broken();
        }
    }

    // The server still shows the certificate verified.
    bool SameServer()
    {
        PCCERT_CONTEXT certificate = nullptr;
        if (m_sspi.QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
            certificate == nullptr)
            return false;
        const bool same = m_verified.size() == certificate->cbCertEncoded &&
                          std::equal(m_verified.begin(), m_verified.end(), certificate->pbCertEncoded);
        ::CertFreeCertificateContext(certificate);
        return same;
    }

    enum class Record { Taken, Incomplete, Handshake, Failed };

    // Decrypts the first record held in m_in, in place, and copies its text into buffer
    // as far as room goes (copied says how much); the rest is kept in m_plain. The
    // server's close_notify sets m_closed; a handshake message of the server's leaves
    // what it needs held for AnswerHandshake.
    Record Decrypt(char* buffer, std::size_t room, std::size_t& copied)
    {
        copied = 0;
        if (m_inLength == 0)
            return Record::Incomplete;
        SecBuffer buffers[4] = {{static_cast<unsigned long>(m_inLength), SECBUFFER_DATA, m_in.data() + m_inStart},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status = m_sspi.DecryptMessage(&m_context, &desc, 0, nullptr);
        if (status == SEC_E_INCOMPLETE_MESSAGE)
            return Record::Incomplete;
        if (status != SEC_E_OK && status != SEC_I_CONTEXT_EXPIRED && status != SEC_I_RENEGOTIATE) {
            Break();
            return Record::Failed;
        }
        const SecBuffer* extra = nullptr;
        for (const SecBuffer& part : buffers) {
            if (part.BufferType == SECBUFFER_DATA && part.cbBuffer > 0) {
                const char* text = static_cast<const char*>(part.pvBuffer);
                copied = std::min<std::size_t>(room, part.cbBuffer);
                std::memcpy(buffer, text, copied);
                m_plain.assign(text + copied, text + part.cbBuffer);
                m_plainStart = 0;
                m_plainLength = part.cbBuffer - copied;
            }
            if (part.BufferType == SECBUFFER_EXTRA && part.cbBuffer > 0)
                extra = &part;
        }
        // What the record did not use is the next one: it stays where it is.
        if (extra != nullptr && extra->cbBuffer <= m_inLength) {
            m_inStart += m_inLength - extra->cbBuffer;
            m_inLength = extra->cbBuffer;
        } else {
            m_inStart = 0;
            m_inLength = 0;
        }
        if (status == SEC_I_CONTEXT_EXPIRED) {
            m_closed = true;
            m_ready = false;
        }
        return status == SEC_I_RENEGOTIATE ? Record::Handshake : Record::Taken;
    }

    bool VerifyServer()
    {
        PCCERT_CONTEXT certificate = nullptr;
        if (m_sspi.QueryContextAttributesW(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK ||
            certificate == nullptr)
            return Fail(TlsFailure::Protocol, "the server showed no certificate");
        const bool verified = m_peer.fingerprint.empty() ? VerifyChainAndName(certificate) : VerifyPinned(certificate);
        if (verified)
            m_verified.assign(certificate->pbCertEncoded, certificate->pbCertEncoded + certificate->cbCertEncoded);
        ::CertFreeCertificateContext(certificate);
        return verified;
    }

    bool VerifyPinned(PCCERT_CONTEXT certificate)
    {
        Sha256 digest{};
        DWORD size = static_cast<DWORD>(digest.size());
        if (!::CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, certificate->pbCertEncoded,
                                     certificate->cbCertEncoded, digest.data(), &size) ||
            size != digest.size())
            return Fail(TlsFailure::Protocol, "the certificate's fingerprint could not be computed");
        if (digest != m_pinned)
            return Fail(TlsFailure::FingerprintMismatch, FormatFingerprint(digest));
        return true;
    }

    bool VerifyChainAndName(PCCERT_CONTEXT certificate)
    {
        LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
        CERT_CHAIN_PARA chainPara{};
        chainPara.cbSize = sizeof chainPara;
        chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
        chainPara.RequestedUsage.Usage.cUsageIdentifier = 1;
        chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        if (!::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0, nullptr, &chain))
            return Fail(TlsFailure::Refused, "no chain could be built (" + Hex(::GetLastError()) + ")");
        // The chain's own status first: the SSL policy passes a partial chain.
        const DWORD trust = chain->TrustStatus.dwErrorStatus;
        SSL_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
        extra.cbSize = sizeof extra;
        extra.dwAuthType = AUTHTYPE_SERVER;
        extra.pwszServerName = const_cast<WCHAR*>(m_target.c_str());
        CERT_CHAIN_POLICY_PARA policyPara{};
        policyPara.cbSize = sizeof policyPara;
        policyPara.pvExtraPolicyPara = &extra;
        CERT_CHAIN_POLICY_STATUS policy{};
        policy.cbSize = sizeof policy;
        const BOOL checked = ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &policy);
        ::CertFreeCertificateChain(chain);

        if (trust & (CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN))
            return Fail(TlsFailure::UnknownIssuer);
        if (trust & CERT_TRUST_IS_NOT_TIME_VALID)
            return FailTime(certificate);
        if (!checked)
            return Fail(TlsFailure::Refused, "the SSL policy could not be checked (" + Hex(::GetLastError()) + ")");
        switch (static_cast<unsigned long>(policy.dwError)) {
        case 0:
            break;
        case static_cast<unsigned long>(CERT_E_EXPIRED):
            return FailTime(certificate);
        case static_cast<unsigned long>(CERT_E_CN_NO_MATCH):
            return Fail(TlsFailure::NameMismatch);
        case static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT):
        case static_cast<unsigned long>(CERT_E_CHAINING):
            return Fail(TlsFailure::UnknownIssuer);
        default:
            return Fail(TlsFailure::Refused, "the SSL policy says " + Hex(policy.dwError));
        }
        if (trust != CERT_TRUST_NO_ERROR)
            return Fail(TlsFailure::Refused, "the chain's status is " + Hex(trust));
        return true;
    }

    // Expired, or not valid yet: the certificate's dates tell which.
    bool FailTime(PCCERT_CONTEXT certificate)
    {
        const LONG when = ::CertVerifyTimeValidity(nullptr, certificate->pCertInfo);
        return Fail(when < 0 ? TlsFailure::NotYetValid : TlsFailure::Expired);
    }

    void SendCloseNotify()
    {
        DWORD type = SCHANNEL_SHUTDOWN;
        SecBuffer control{sizeof type, SECBUFFER_TOKEN, &type};
        SecBufferDesc controlDesc{SECBUFFER_VERSION, 1, &control};
        if (m_sspi.ApplyControlToken(&m_context, &controlDesc) != SEC_E_OK)
            return;
        SecBuffer out{0, SECBUFFER_TOKEN, nullptr};
        SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
        unsigned long granted = 0;
        TimeStamp expiry;
        m_sspi.InitializeSecurityContextW(&m_credentials, &m_context, const_cast<SEC_WCHAR*>(m_target.c_str()),
                                          ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM, 0, 0, nullptr, 0, nullptr, &outDesc,
                                          &granted, &expiry);
        if (out.pvBuffer != nullptr) {
            // As far as it goes out at once; the server needs no answer.
            m_inner->SendAll(static_cast<const char*>(out.pvBuffer), out.cbBuffer, 0);
            m_sspi.FreeContextBuffer(out.pvBuffer);
        }
        m_ready = false;
    }

    bool FailStream(long got)
    {
        if (got < 0)
            m_lastError = m_inner->LastError();
        return Fail(TlsFailure::Protocol, HandshakeStreamDetail(got, m_lastError));
    }

    bool Fail(TlsFailure failure, const std::string& detail = {})
    {
        m_failure = TlsFailureText(failure, m_peer.host, detail);
        m_ready = false;
        if (m_lastError == 0)
            m_lastError = kBrokenError;
        return false;
    }

    void Break()
    {
        m_lastError = kBrokenError;
        m_ready = false;
    }

    // Ends the stream where an exchange after the handshake failed: false. The inner
    // stream's error number, when it failed, stays.
    bool Broken()
    {
        if (m_lastError == 0)
            m_lastError = kBrokenError;
        m_ready = false;
        return false;
    }

    void FreeSession()
    {
        if (m_contextMade && SecIsValidHandle(&m_context))
            m_sspi.DeleteSecurityContext(&m_context);
        if (SecIsValidHandle(&m_credentials))
            m_sspi.FreeCredentialsHandle(&m_credentials);
        SecInvalidateHandle(&m_credentials);
        SecInvalidateHandle(&m_context);
        m_contextMade = false;
        m_ready = false;
        m_closed = false;
        m_inStart = 0;
        m_inLength = 0;
        m_plainStart = 0;
        m_plainLength = 0;
        m_verified.clear();
    }

    const SecurityFunctionTableW& m_sspi;
    std::unique_ptr<Connection> m_inner;
    TlsPeer m_peer;
    std::wstring m_target;  // the host, for the server name indication and the SSL policy
    Sha256 m_pinned{};
    CredHandle m_credentials;
    CtxtHandle m_context;
    bool m_contextMade = false;
    SecPkgContext_StreamSizes m_sizes{};
    std::vector<char> m_in;  // received records not yet decrypted, from m_inStart on
    std::size_t m_inStart = 0;
    std::size_t m_inLength = 0;
    std::vector<char> m_plain;  // decrypted text not yet handed out
    std::size_t m_plainStart = 0;
    std::size_t m_plainLength = 0;
    std::vector<char> m_out;  // records being encrypted, sent together
    std::vector<BYTE> m_verified;  // the server's certificate as verified
    bool m_ready = false;     // handshake done and verified, no record failed since
    bool m_closed = false;    // the server sent close_notify
    int m_lastError = 0;
    std::string m_failure;
};

}  // namespace

const SecurityFunctionTableW& SystemSecurityFunctions()
{
    static const SecurityFunctionTableW* const table = ::InitSecurityInterfaceW();
    return *table;
}

std::unique_ptr<TlsConnection> CreateSchannelConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer,
                                                        const SecurityFunctionTableW& functions)
{
    return std::make_unique<SchannelConnection>(std::move(inner), peer, functions);
}

std::unique_ptr<TlsConnection> CreateTlsConnection(std::unique_ptr<Connection> inner, const TlsPeer& peer)
{
    return CreateSchannelConnection(inner ? std::move(inner) : CreateTcpConnection(), peer, SystemSecurityFunctions());
}

// SChannel is a part of the system that every program maps anyway.
std::unique_ptr<TlsConnection> CreateTlsConnectionOnDemand(std::unique_ptr<Connection> inner, const TlsPeer& peer)
{
    return CreateTlsConnection(std::move(inner), peer);
}

}  // namespace platform
