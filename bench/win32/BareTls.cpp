/*
 * Runs SChannel directly on a connected blocking socket. SChannel does no socket input or output
 * here: Handshake carries its tokens to and from the server, Write seals text into records before
 * sending, and Read opens the records received. Session::in holds unprocessed bytes throughout, so
 * records that arrive behind the last handshake message are still there for the first Read.
 * Connect must succeed before Write or Read, since it sets up the context and record sizes they
 * use.
 */
#include "BareTls.h"

#include <winsock2.h>
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>
#include <schannel.h>
#include <sspi.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BareSocket.h"

namespace {

// Receives of up to this many bytes: several records each.
constexpr std::size_t kReceiveRoom = 256 * 1024;

// The -1 makes the length include the closing zero, which the last resize takes off: "abc" gives
// 4, then 3. A failed conversion gives an empty string.
std::wstring Wide(const char* text)
{
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], length);
    wide.resize(static_cast<std::size_t>(length > 0 ? length - 1 : 0));
    return wide;
}

}  // namespace

struct BareTls::Session {
    bare::Socket socket = bare::kNoSocket;
    CredHandle credentials{};
    CtxtHandle context{};
    bool haveCredentials = false;
    bool haveContext = false;
    // Header, trailer and largest text of a record; zero until the handshake is done.
    SecPkgContext_StreamSizes sizes{};
    std::wstring host;
    std::vector<char> in = std::vector<char>(kReceiveRoom);  // records received, from inStart on
    std::size_t inStart = 0;
    std::size_t inLength = 0;
    std::string plain;  // decrypted text not handed out yet
    std::size_t plainStart = 0;
    std::vector<char> out;

    ~Session()
    {
        if (haveContext)
            ::DeleteSecurityContext(&context);
        if (haveCredentials)
            ::FreeCredentialsHandle(&credentials);
        bare::Close(socket);
    }

    // Appends one receive to the pending bytes, doubling a full buffer so that a longer message
    // still fits. The move and the growth change addresses, so Handshake and Read build their
    // SecBuffers anew on each turn.
    bool ReceiveMore()
    {
        if (inStart > 0) {
            std::memmove(in.data(), in.data() + inStart, inLength);
            inStart = 0;
        }
        if (inLength == in.size())
            in.resize(in.size() * 2);
        const long got = bare::Receive(socket, in.data() + inLength, in.size() - inLength);
        if (got <= 0)
            return false;
        inLength += static_cast<std::size_t>(got);
        return true;
    }

    bool Handshake()
    {
        SCHANNEL_CRED wanted{};
        wanted.dwVersion = SCHANNEL_CRED_VERSION;
        wanted.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
        // Manual validation leaves the server's certificate to Verified, without which Handshake
        // does not succeed.
        wanted.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
        TimeStamp expiry;
        if (::AcquireCredentialsHandleW(nullptr, const_cast<SEC_WCHAR*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND, nullptr,
                                        &wanted, nullptr, nullptr, &credentials, &expiry) != SEC_E_OK)
            return false;
        haveCredentials = true;
        const unsigned long flags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                    ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM | ISC_REQ_MANUAL_CRED_VALIDATION;
        // The first turn has no context and no input and yields the opening message; later turns
        // feed in what the server sent. inStart stays 0 throughout, so the token begins at
        // in.data().
        for (bool first = true;; first = false) {
            SecBuffer inBuffers[2] = {{static_cast<unsigned long>(inLength), SECBUFFER_TOKEN, in.data()},
                                      {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc inDesc{SECBUFFER_VERSION, 2, inBuffers};
            SecBuffer outBuffer{0, SECBUFFER_TOKEN, nullptr};
            SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &outBuffer};
            unsigned long granted = 0;
            const SECURITY_STATUS status = ::InitializeSecurityContextW(
                &credentials, first ? nullptr : &context, const_cast<SEC_WCHAR*>(host.c_str()), flags, 0, 0,
                first ? nullptr : &inDesc, 0, &context, &outDesc, &granted, &expiry);
            haveContext = true;
            // ISC_REQ_ALLOCATE_MEMORY makes SChannel allocate this token, so it is freed here
            // whether sent or not.
            if (outBuffer.pvBuffer != nullptr) {
                const bool sent = bare::SendAll(socket, static_cast<const char*>(outBuffer.pvBuffer), outBuffer.cbBuffer);
                ::FreeContextBuffer(outBuffer.pvBuffer);
                if (!sent)
                    return false;
            }
            // The bytes so far are kept and tried again with more behind them.
            if (status == SEC_E_INCOMPLETE_MESSAGE) {
                if (!ReceiveMore())
                    return false;
                continue;
            }
            if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
                return false;
            // Unused input is reported by its length, counted from the end: with inLength = 1500
            // and 300 extra, the bytes from 1200 on move to the front.
            if (!first && inBuffers[1].BufferType == SECBUFFER_EXTRA && inBuffers[1].cbBuffer > 0) {
                std::memmove(in.data(), in.data() + inLength - inBuffers[1].cbBuffer, inBuffers[1].cbBuffer);
                inLength = inBuffers[1].cbBuffer;
            } else {
                inLength = 0;
            }
            if (status == SEC_E_OK)
                break;
            // Left-over bytes are tried first, since a receive could block when the server is
            // itself waiting for an answer.
            if (inLength == 0 && !ReceiveMore())
                return false;
        }
        return ::QueryContextAttributesW(&context, SECPKG_ATTR_STREAM_SIZES, &sizes) == SEC_E_OK && Verified();
    }

    // The chain to a trusted root and the host name, as the SSL policy checks them.
    bool Verified()
    {
        PCCERT_CONTEXT certificate = nullptr;
        if (::QueryContextAttributesW(&context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate) != SEC_E_OK)
            return false;
        CERT_CHAIN_PARA chainPara{};
        chainPara.cbSize = sizeof chainPara;
        PCCERT_CHAIN_CONTEXT chain = nullptr;
        // The certificate's own store holds the other certificates the server sent, which can link
        // it to a root.
        bool ok = ::CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &chainPara, 0,
                                            nullptr, &chain) != FALSE;
        if (ok) {
            SSL_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
            extra.cbSize = sizeof extra;
            extra.dwAuthType = AUTHTYPE_SERVER;
            extra.pwszServerName = const_cast<WCHAR*>(host.c_str());
            CERT_CHAIN_POLICY_PARA policyPara{};
            policyPara.cbSize = sizeof policyPara;
            policyPara.pvExtraPolicyPara = &extra;
            CERT_CHAIN_POLICY_STATUS policy{};
            policy.cbSize = sizeof policy;
            // The policy call's return value says only whether the check could be made; its
            // verdict on the chain and host name is in dwError.
            ok = chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR &&
                 ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policyPara, &policy) &&
                 policy.dwError == 0;
            ::CertFreeCertificateChain(chain);
        }
        ::CertFreeCertificateContext(certificate);
        return ok;
    }
};

BareTls::BareTls() : m_session(std::make_unique<Session>()) {}

BareTls::~BareTls() = default;

bool BareTls::Connect(const char* host, unsigned short port)
{
    Session& s = *m_session;
    s.host = Wide(host);
    s.socket = bare::ConnectToHost(host, port);
    return s.socket != bare::kNoSocket && s.Handshake();
}

bool BareTls::Write(const char* data, std::size_t length)
{
    // Every record of the text into one buffer, then one send.
    Session& s = *m_session;
    // Each record gets room for the largest header, text and trailer. If cbMaximumMessage is
    // 16384, 40000 bytes take 40000 / 16384 + 1 = 3 records; an exact multiple leaves one spare.
    const std::size_t recordRoom = s.sizes.cbHeader + s.sizes.cbMaximumMessage + s.sizes.cbTrailer;
    s.out.resize((length / s.sizes.cbMaximumMessage + 1) * recordRoom);
    std::size_t filled = 0;
    while (length > 0) {
        const std::size_t piece = std::min<std::size_t>(length, s.sizes.cbMaximumMessage);
        char* record = s.out.data() + filled;
        // EncryptMessage works in place, so the text is first copied to its position behind the
        // header.
        std::memcpy(record + s.sizes.cbHeader, data, piece);
        SecBuffer buffers[4] = {{s.sizes.cbHeader, SECBUFFER_STREAM_HEADER, record},
                                {static_cast<unsigned long>(piece), SECBUFFER_DATA, record + s.sizes.cbHeader},
                                {s.sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record + s.sizes.cbHeader + piece},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        if (::EncryptMessage(&s.context, 0, &desc, 0) != SEC_E_OK)
            return false;
        filled += buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;  // a trailer may be shorter
        data += piece;
        length -= piece;
    }
    return bare::SendAll(s.socket, s.out.data(), filled);
}

long BareTls::Read(char* buffer, std::size_t room)
{
    Session& s = *m_session;
    // Goes on until there is text to hand out; a record that decrypts to nothing just leads to
    // another turn.
    while (s.plainStart == s.plain.size()) {
        SecBuffer buffers[4] = {{static_cast<unsigned long>(s.inLength), SECBUFFER_DATA, s.in.data() + s.inStart},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc{SECBUFFER_VERSION, 4, buffers};
        const SECURITY_STATUS status =
            s.inLength > 0 ? ::DecryptMessage(&s.context, &desc, 0, nullptr) : SEC_E_INCOMPLETE_MESSAGE;
        if (status == SEC_E_INCOMPLETE_MESSAGE) {
            if (!s.ReceiveMore())
                return -1;
            continue;
        }
        // SEC_I_CONTEXT_EXPIRED is the server's orderly close of the TLS stream.
        if (status != SEC_E_OK)
            return status == SEC_I_CONTEXT_EXPIRED ? 0 : -1;
        const SecBuffer* extra = nullptr;
        s.plain.clear();
        s.plainStart = 0;
        for (const SecBuffer& part : buffers) {
            if (part.BufferType == SECBUFFER_DATA)
                s.plain.assign(static_cast<const char*>(part.pvBuffer), part.cbBuffer);
            if (part.BufferType == SECBUFFER_EXTRA && part.cbBuffer > 0)
                extra = &part;
        }
        if (extra != nullptr) {
            // Steps over the opened record without moving bytes: inStart 0, inLength 5000 and 2000
            // extra give inStart 3000 and inLength 2000.
            s.inStart += s.inLength - extra->cbBuffer;
            s.inLength = extra->cbBuffer;
        } else {
            s.inStart = 0;
            s.inLength = 0;
        }
    }
    // What does not fit stays in plain: of 16384 bytes with room for 10000, the next call can give
    // the other 6384 without a receive.
    const std::size_t piece = std::min(room, s.plain.size() - s.plainStart);
    std::memcpy(buffer, s.plain.data() + s.plainStart, piece);
    s.plainStart += piece;
    return static_cast<long>(piece);
}
