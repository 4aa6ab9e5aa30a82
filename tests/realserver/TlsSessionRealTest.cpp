// Both sessions over TLS against real servers: Dovecot and Postfix with a test CA, bad
// certificates and each security mode (the tls set of scripts/servers).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "mail/PopSession.h"
#include "platform/Tls.h"
#include "mail/Security.h"
#include "mail/SmtpSession.h"
#include "platform/TlsFailure.h"
#ifdef _WIN32
#include "platform/win32/Schannel.h"
#define SCHANNEL_USE_BLACKLISTS
#include <subauth.h>
#include <schannel.h>
#else
#include "platform/posix/TlsModule.h"
#endif
#include "realserver/TestCaTrust.h"
#include "servers/ServerVariables.h"

namespace {

namespace fs = std::filesystem;

// compare cuts the range to the text's length, so a text shorter than start gives false and does
// not throw: "-E" does not start with "-ERR".
bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// The default host is the address many tests connect to. A test that connects by name has to pass
// that name, since the text is built for the host.
std::string Failure(platform::TlsFailure failure, const std::string& host = "127.0.0.1")
{
    return platform::TlsFailureText(failure, host);
}

// The servers' variables, and the test CA trusted once for the whole program.
class TlsReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::string missing = WhyNoServers("TLS"); !missing.empty())
            GTEST_SKIP() << missing;
        // Function-local statics, so TrustTestCa runs for the first test alone and each later
        // fixture copies its result. why stands before trusted because the initializer of trusted
        // fills it. A CA that cannot be trusted does not skip the test here: the pinned and plain
        // cases need none and still run.
        static std::string why;
        static const bool trusted = TrustTestCa(Variable("QUILLBOX_TEST_TLS_CA"), why);
        m_bTrusted = trusted;
        m_strWhyNotTrusted = why;
    }

    // Skips a case that needs the test CA trusted where it cannot be.
    bool NeedsTrustedCa()
    {
        // Printed by hand instead of through GTEST_SKIP: the caller has to return or continue
        // itself, and the test's other cases still count.
        if (!m_bTrusted)
            std::cout << "[  SKIPPED ] needs the test CA: " << m_strWhyNotTrusted << std::endl;
        return m_bTrusted;
    }

    // A value instead of an #ifdef at each use, so the case filters below read, and compile, the
    // same on both systems.
    static bool OnWindows()
    {
#ifdef _WIN32
        return true;
#else
        return false;
#endif
    }

    // These are read when the fixture is built, which is before SetUp finds out whether the
    // servers are there.
    const std::string user = Variable("QUILLBOX_TEST_TLS_USER");
    const std::string pass = Variable("QUILLBOX_TEST_TLS_PASS");
    const std::string goodFingerprint = Variable("QUILLBOX_TEST_TLS_FINGERPRINT_GOOD");
    const std::string selfFingerprint = Variable("QUILLBOX_TEST_TLS_FINGERPRINT_SELFSIGNED");
    bool m_bTrusted = false;
    std::string m_strWhyNotTrusted;
};

// ---- POP3

struct PopCase {
    const char* name;
    const char* host;
    // The name of an environment variable, not a port number; Port() looks it up when the case
    // runs, so the tables can be plain constants.
    const char* portVariable;
    unsigned security;
    bool pinned;  // by the good certificate's fingerprint instead of the CA
};

// Runs one POP3 login per table row. The tests differ in the rows and in the TLS factory they hand
// to Check, so the platform's TLS, the loaded module and the watched SChannel all go through the
// same steps.
class PopTlsReal : public TlsReal {
protected:
    // True only when the connection, the login and the mailbox's count of two all hold. error is
    // the session's own text, except after a login with another count: with 3 messages it becomes
    // "count 3", as the session itself has no failure to report then.
    bool Check(const PopCase& c, std::string& error, platform::TlsFactory tls = platform::CreateTlsConnection)
    {
        CPopSession pop{platform::CreateTcpConnection(), std::move(tls)};
        pop.SetTimeout(5000);
        // Has to come before Connect, which does the TLS part itself. An empty fingerprint leaves
        // the certificate to be judged by its issuer and name.
        pop.SetSecurity(c.security, c.pinned ? goodFingerprint : std::string());
        // Login is not tried after a failed Connect, so error then tells why the connection
        // failed.
        const bool ok = pop.Connect(c.host, Port(c.portVariable)) && pop.Login(user, pass);
        error = pop.GetError();
        if (ok && pop.m_nCount != 2)
            error = "count " + std::to_string(pop.m_nCount);
        return ok && pop.m_nCount == 2;
    }
};

TEST_F(PopTlsReal, EachSecurityModeLogsInAndCounts)
{
    // Wine's SChannel matches no IP address in a certificate: there the CA cases go by name.
    const PopCase cases[] = {
        {"STLS by name", "localhost", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_STARTTLS, false},
        {"implicit TLS by name", "localhost", "QUILLBOX_TEST_TLS_POP3S_PORT", SECURITY_TLS, false},
        {"implicit TLS, the leaf sent with its intermediate CA", "localhost", "QUILLBOX_TEST_TLS_POP3S_CHAINED_PORT",
         SECURITY_TLS, false},
        {"STLS by address", "127.0.0.1", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_STARTTLS, false},
        {"implicit TLS over IPv6", "::1", "QUILLBOX_TEST_TLS_POP3S_PORT", SECURITY_TLS, false},
        {"STLS over IPv6", "::1", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_STARTTLS, false},
        {"STLS where plain text is refused", "127.0.0.2", "QUILLBOX_TEST_TLS_POP3_REQUIRED_PORT", SECURITY_STARTTLS, false},
        {"pinned, implicit", "127.0.0.1", "QUILLBOX_TEST_TLS_POP3S_PORT", SECURITY_TLS, true},
        {"pinned, STLS over IPv6", "::1", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_STARTTLS, true},
        {"plain over IPv6", "::1", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_NONE, false},
    };
    for (const PopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool byAddress = std::string(c.host) != "localhost";
        // Leaves out only cases that rest on the CA: "STLS by address" goes when the CA is not
        // trusted, and on Windows in any case. The pinned cases and "plain over IPv6" pass this
        // filter everywhere, so the test never runs empty.
        if (c.security != SECURITY_NONE && !c.pinned && (!m_bTrusted || (OnWindows() && byAddress)))
            continue;
        std::string error;
        EXPECT_TRUE(Check(c, error)) << error;
    }
}

#ifndef _WIN32
// The program's own TLS, the module it loads on first use, logs in as the library does.
TEST_F(PopTlsReal, TheProgramsTlsModuleLogsInAndCounts)
{
    // The factory made here replaces CreateTlsConnection in Check; the rest of the session is the
    // same.
    const platform::TlsFactory module = platform::LoadTlsModule(QUILLBOX_TLS_MODULE_FOLDER);
    const PopCase cases[] = {
        {"pinned, implicit", "127.0.0.1", "QUILLBOX_TEST_TLS_POP3S_PORT", SECURITY_TLS, true},
        {"pinned, STLS over IPv6", "::1", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_STARTTLS, true},
        {"implicit TLS by name", "localhost", "QUILLBOX_TEST_TLS_POP3S_PORT", SECURITY_TLS, false},
    };
    for (const PopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No check for addresses as in the test above: the one case here that needs the CA goes by
        // name.
        if (!c.pinned && !m_bTrusted)
            continue;
        std::string error;
        EXPECT_TRUE(Check(c, error, module)) << error;
    }
}
#endif

#ifdef _WIN32
// The system's SChannel with its credentials watched: what each AcquireCredentialsHandle
// was given (the structure's version) and answered.
std::vector<std::pair<DWORD, SECURITY_STATUS>> g_acquired;

// Hands the call on to the system unchanged and notes it. The function table takes a plain
// function pointer, which can carry no state, so the notes go into the global g_acquired.
SECURITY_STATUS WINAPI WatchedAcquire(SEC_WCHAR* principal, SEC_WCHAR* package, unsigned long use, void* logon,
                                      void* data, SEC_GET_KEY_FN key, void* argument, PCredHandle credentials,
                                      PTimeStamp expiry)
{
    const SECURITY_STATUS status = platform::SystemSecurityFunctions().AcquireCredentialsHandleW(
        principal, package, use, logon, data, key, argument, credentials, expiry);
    // SCHANNEL_CRED and SCH_CREDENTIALS both begin with a DWORD version, so it can be read before
    // knowing which of the two was passed.
    g_acquired.emplace_back(*static_cast<const DWORD*>(data), status);
    return status;
}

// TLS 1.2 and 1.3 are asked for through SCH_CREDENTIALS, which the system takes (Wine's
// SChannel too, which then agrees TLS 1.2, all it has): the older SCHANNEL_CRED is never tried.
TEST_F(PopTlsReal, TheSystemTakesSchCredentialsAndTheSessionLogsIn)
{
    // A copy with a single entry replaced; the other calls go straight to the system.
    SecurityFunctionTableW watched = platform::SystemSecurityFunctions();
    watched.AcquireCredentialsHandleW = WatchedAcquire;
    // Holds watched by reference, which is sound because the sessions live inside Check and are
    // gone before this test returns. A call that brings no inner connection gets a TCP connection
    // of its own.
    const platform::TlsFactory tls = [&watched](std::unique_ptr<platform::Connection> inner, const platform::TlsPeer& peer) {
        return platform::CreateSchannelConnection(inner ? std::move(inner) : platform::CreateTcpConnection(), peer,
                                                  watched);
    };
    const PopCase cases[] = {
        {"pinned, implicit", "127.0.0.1", "QUILLBOX_TEST_TLS_POP3S_PORT", SECURITY_TLS, true},
        {"pinned, STLS", "127.0.0.1", "QUILLBOX_TEST_TLS_POP3_STLS_PORT", SECURITY_STARTTLS, true},
    };
    for (const PopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below covers one session.
        g_acquired.clear();
        std::string error;
        EXPECT_TRUE(Check(c, error, tls)) << error;
        // Exactly one entry is expected. A refused first attempt followed by one with the older
        // structure would leave two entries, even if the login then worked.
        EXPECT_EQ(g_acquired, (std::vector<std::pair<DWORD, SECURITY_STATUS>>{{SCH_CREDENTIALS_VERSION, SEC_E_OK}}));
    }
}
#endif

// SetSecurity is not called, so the session speaks plain text. The server accepts the connection
// and refuses only the login, which is why Connect must succeed and Login must fail; the session
// must not move to TLS by itself.
TEST_F(PopTlsReal, PlainTextStaysPlainWhereTheServerWantsTls)
{
    CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    pop.SetTimeout(5000);
    ASSERT_TRUE(pop.Connect("127.0.0.2", Port("QUILLBOX_TEST_TLS_POP3_REQUIRED_PORT"))) << pop.GetError();
    EXPECT_FALSE(pop.Login(user, pass));
    EXPECT_EQ(pop.GetError(), "-ERR [AUTH] Plaintext authentication disallowed on non-secure (SSL/TLS) connections.");
}

TEST_F(PopTlsReal, RefusedStlsFailsWithTheServersReply)
{
    CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    pop.SetTimeout(5000);
    // With the good fingerprint pinned, the CA plays no part. The refusal has to end Connect
    // itself, so that no login follows in plain text after the server has turned STLS down.
    pop.SetSecurity(SECURITY_STARTTLS, goodFingerprint);
    EXPECT_FALSE(pop.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_POP3_PLAIN_PORT")));
    EXPECT_TRUE(StartsWith(pop.GetError(), "-ERR")) << pop.GetError();
}

TEST_F(PopTlsReal, BadCertificatesAreRefusedWithTheirCause)
{
    // The whole test rests on the CA. Without it the expired and the wrongly named certificates
    // would have an unknown issuer too, and the causes could not be told apart.
    if (!NeedsTrustedCa())
        return;
    const struct {
        const char* name;
        const char* host;
        const char* portVariable;
        // The complete text, compared for equality, so a refusal for another cause fails the case.
        std::string expected;
    } cases[] = {
        {"expired", "localhost", "QUILLBOX_TEST_TLS_POP3S_EXPIRED_PORT", Failure(platform::TlsFailure::Expired, "localhost")},
        {"wrong name", "localhost", "QUILLBOX_TEST_TLS_POP3S_WRONGNAME_PORT",
         Failure(platform::TlsFailure::NameMismatch, "localhost")},
        {"wrong address", "127.0.0.1", "QUILLBOX_TEST_TLS_POP3S_WRONGNAME_PORT", Failure(platform::TlsFailure::NameMismatch)},
        {"self-signed", "localhost", "QUILLBOX_TEST_TLS_POP3S_SELFSIGNED_PORT",
         Failure(platform::TlsFailure::UnknownIssuer, "localhost")},
        {"another CA", "localhost", "QUILLBOX_TEST_TLS_POP3S_OTHERCA_PORT",
         Failure(platform::TlsFailure::UnknownIssuer, "localhost")},
        {"the leaf without its intermediate CA", "localhost", "QUILLBOX_TEST_TLS_POP3S_UNCHAINED_PORT",
         Failure(platform::TlsFailure::UnknownIssuer, "localhost")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same limit as in the login test: on Windows the CA cases go by name, so "wrong
        // address" is left out.
        if (OnWindows() && std::string(c.host) != "localhost")
            continue;
        CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        pop.SetTimeout(5000);
        // No fingerprint, since a pinned one would decide in place of the issuer, name and date
        // checks tested here.
        pop.SetSecurity(SECURITY_TLS, "");
        EXPECT_FALSE(pop.Connect(c.host, Port(c.portVariable)));
        EXPECT_EQ(pop.GetError(), c.expected);
    }
}

// Three sides of pinning: a matching fingerprint is enough without a known issuer, a different one
// refuses even a good certificate, and a malformed one is reported as such and not as a mismatch.
// None of the blocks needs the test CA trusted.
TEST_F(PopTlsReal, AFingerprintAcceptsExactlyItsCertificate)
{
    {
        SCOPED_TRACE("self-signed, pinned in lower case without colons");
        std::string bare;
        // "AB:CD" becomes "abcd". The cast to unsigned char is needed because tolower is undefined
        // for negative values other than EOF.
        for (char c : selfFingerprint)
            if (c != ':')
                bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        pop.SetTimeout(5000);
        pop.SetSecurity(SECURITY_TLS, bare);
        ASSERT_TRUE(pop.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_POP3S_SELFSIGNED_PORT"))) << pop.GetError();
        ASSERT_TRUE(pop.Login(user, pass)) << pop.GetError();
        EXPECT_EQ(pop.m_nCount, 2);
    }
    {
        SCOPED_TRACE("a trusted, well-named certificate with another fingerprint");
        CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        pop.SetTimeout(5000);
        pop.SetSecurity(SECURITY_STARTTLS, selfFingerprint);
        EXPECT_FALSE(pop.Connect("localhost", Port("QUILLBOX_TEST_TLS_POP3_STLS_PORT")));
        // The text names the fingerprint the server presented, the good one, and not the one that
        // was set.
        EXPECT_EQ(pop.GetError(), platform::TlsFailureText(platform::TlsFailure::FingerprintMismatch, "localhost", goodFingerprint));
    }
    {
        SCOPED_TRACE("a fingerprint setting that is none");
        CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        pop.SetTimeout(5000);
        // Drops the first three characters, a digit pair and its colon: "AB:CD:EF" would become
        // "CD:EF". What remains looks like a fingerprint but is too short to be one.
        pop.SetSecurity(SECURITY_TLS, goodFingerprint.substr(3));
        EXPECT_FALSE(pop.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_POP3S_PORT")));
        EXPECT_EQ(pop.GetError(), Failure(platform::TlsFailure::BadFingerprint));
    }
}

TEST_F(PopTlsReal, AServerOlderThanTls12IsRefused)
{
    CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    pop.SetTimeout(5000);
    // The good fingerprint keeps the CA out of this test; the failure expected below is the
    // protocol's.
    pop.SetSecurity(SECURITY_TLS, goodFingerprint);
    EXPECT_FALSE(pop.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_OLD_PORT")));
    EXPECT_EQ(pop.GetError(), platform::TlsFailureText(platform::TlsFailure::Protocol, "", platform::kTooOldDetail));
}

// Compares what Retrieve delivers through TLS with the message file in the server's own mail
// folder, byte for byte apart from the dot that POP3 adds.
TEST_F(PopTlsReal, RetrievesAMessageInsideTls)
{
    const std::string maildir = Variable("QUILLBOX_TEST_TLS_POP3_MAILDIR");
    // Binary, so that the line ends stay as they are in the file on Windows too.
    std::ifstream in(fs::path(maildir) / "cur" / "1000000002.M2P1.quillbox:2,", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened reads as an empty string, so this stops the test before it
    // compares anything with that.
    ASSERT_FALSE(file.empty());
    CPopSession pop{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    pop.SetTimeout(5000);
    pop.SetSecurity(SECURITY_TLS, goodFingerprint);
    ASSERT_TRUE(pop.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_POP3S_PORT"))) << pop.GetError();
    ASSERT_TRUE(pop.Login(user, pass)) << pop.GetError();
    // The text arrives longer than the file because of the added dot, so the buffer gets
    // SESSION_BUFFER_SIZE bytes of room beyond the file's size.
    std::vector<char> buffer(file.size() + SESSION_BUFFER_SIZE);
    std::size_t length = 0;
    ASSERT_TRUE(pop.Retrieve(2, buffer.data(), buffer.size(), &length)) << pop.GetError();
    std::string stuffed = file;
    // POP3 doubles a dot at the start of a line, and Retrieve leaves it doubled. find gives the
    // place of "\r\n" and + 2 steps over it, so "\r\n.leading" becomes "\r\n..leading". As length
    // is compared too, the line with the single dot that ends the reply must not be part of the
    // result.
    stuffed.insert(stuffed.find("\r\n.leading") + 2, ".");
    EXPECT_EQ(std::string(buffer.data(), length), stuffed);
}

// ---- SMTP

class SmtpTlsReal : public TlsReal {
protected:
    // A message to an address of its own, so the test can find its delivery.
    static std::string Message(const std::string& to) { return "To: " + to + "\r\nSubject: TLS\r\n\r\nover TLS\r\n"; }

    // The clock tells runs apart and the counter tells calls within the same tick apart. Old
    // deliveries stay in the folder, so a repeated address could be found there without the new
    // message having come.
    static std::string UniqueAddress(const char* what)
    {
        static int counter = 0;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return std::string(what) + "-" + std::to_string(now) + "-" + std::to_string(++counter) + "@mail.test";
    }

    // Waits (at most a few seconds) for a delivery to address in the catch-all maildir.
    static bool Delivered(const std::string& address)
    {
        // Maildir delivery puts a finished message into "new", so a file seen there is already
        // whole.
        const fs::path folder = fs::path(Variable("QUILLBOX_TEST_TLS_SMTP_MAILDIR")) / "new";
        // 100 tries with 50 ms between them, so about 5 seconds and the time spent reading. Each
        // try reads the whole folder again.
        for (int tries = 0; tries < 100; ++tries) {
            // With an error code, a folder that cannot be opened counts as empty and is tried
            // again, where the plain constructor would throw.
            std::error_code ignored;
            for (const auto& entry : fs::directory_iterator(folder, ignored)) {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // Postfix writes the envelope recipient into this header, which identifies the
                // message even though the catch-all mailbox takes mail for many addresses.
                if (text.find("X-Original-To: " + address) != std::string::npos)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// Takes each mode all the way: TLS, the login where the case has one, sending, and the message's
// arrival in the server's mail folder. A successful SendMail alone would show only that the server
// accepted the message.
TEST_F(SmtpTlsReal, EachSecurityModeSendsAMessage)
{
    const struct {
        const char* name;
        const char* host;
        const char* portVariable;
        unsigned security;
        // Without it SetLogin is not called, and the case sends its message with no
        // authentication.
        bool login;
        bool pinned;
    } cases[] = {
        {"STARTTLS with AUTH PLAIN", "localhost", "QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT", SECURITY_STARTTLS, true, false},
        {"STARTTLS where it is required", "localhost", "QUILLBOX_TEST_TLS_SMTP_REQUIRED_PORT", SECURITY_STARTTLS, false, false},
        {"STARTTLS with AUTH LOGIN alone", "localhost", "QUILLBOX_TEST_TLS_SMTP_LOGINONLY_PORT", SECURITY_STARTTLS, true, false},
        {"implicit TLS with AUTH", "localhost", "QUILLBOX_TEST_TLS_SMTPS_PORT", SECURITY_TLS, true, false},
        {"implicit TLS over IPv6", "::1", "QUILLBOX_TEST_TLS_SMTPS_PORT", SECURITY_TLS, true, false},
        {"pinned STARTTLS over IPv6", "::1", "QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT", SECURITY_STARTTLS, true, true},
        {"pinned implicit TLS", "127.0.0.1", "QUILLBOX_TEST_TLS_SMTPS_PORT", SECURITY_TLS, false, true},
        {"plain text login to loopback", "127.0.0.1", "QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT", SECURITY_NONE, true, false},
        {"plain HELO over IPv6", "::1", "QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT", SECURITY_NONE, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool byAddress = std::string(c.host) != "localhost";
        // The same filter as for POP3: only TLS cases without a pinned fingerprint depend on the
        // CA, and on Windows those by address are left out.
        if (c.security != SECURITY_NONE && !c.pinned && (!m_bTrusted || (OnWindows() && byAddress)))
            continue;
        CSmtpSession smtp{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        smtp.SetTimeout(5000);
        smtp.SetSecurity(c.security, c.pinned ? goodFingerprint : std::string());
        if (c.login)
            smtp.SetLogin(user, pass);
        // Connect covers the greeting, TLS and the login, so security and login have to be set
        // before it. A failure here ends the whole test, and the cases after it do not run.
        ASSERT_TRUE(smtp.Connect(c.host, Port(c.portVariable), "Quillbox")) << smtp.GetError();
        if (c.login) {
            // After a successful Connect, GetError still holds the server's last reply. 235 is
            // SMTP's answer to an accepted login, so this proves that the login really took place.
            EXPECT_TRUE(StartsWith(smtp.GetError(), "235")) << smtp.GetError();
        }
        // A new address for each case, so the delivery of an earlier one cannot pass for this one.
        const std::string to = UniqueAddress("mode");
        const std::string text = Message(to);
        ASSERT_TRUE(smtp.SendMail("quillbox@localhost", to, text.data(), text.size())) << smtp.GetError();
        EXPECT_TRUE(Delivered(to)) << to;
    }
}

// Each refusal has to come out of Connect with the server's own reply as the error, whether it
// answers STARTTLS or the login.
TEST_F(SmtpTlsReal, RefusalsFailWithTheServersReply)
{
    const struct {
        const char* name;
        const char* portVariable;
        unsigned security;
        std::string password;  // empty: no login
        const char* replyStart;
    } cases[] = {
        {"STARTTLS refused", "QUILLBOX_TEST_TLS_SMTP_PLAIN_PORT", SECURITY_STARTTLS, "", "502 5.5.1"},
        {"AUTH refused outside TLS", "QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT", SECURITY_NONE, pass, "503 5.5.1"},
        {"wrong password", "QUILLBOX_TEST_TLS_SMTPS_PORT", SECURITY_TLS, "not-" + pass, "535 5.7.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSmtpSession smtp{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        smtp.SetTimeout(5000);
        // Pinned in each case, so neither TLS case depends on the CA; in the case without TLS
        // there is no certificate to compare.
        smtp.SetSecurity(c.security, goodFingerprint);
        if (!c.password.empty())
            smtp.SetLogin(user, c.password);
        EXPECT_FALSE(smtp.Connect("127.0.0.1", Port(c.portVariable), "Quillbox"));
        EXPECT_TRUE(StartsWith(smtp.GetError(), c.replyStart)) << smtp.GetError();
        if (!c.password.empty()) {
            // The error text may quote the server but not the password that was sent.
            EXPECT_EQ(smtp.GetError().find(c.password), std::string::npos);
        }
    }
}

// Neither security nor a login is set, so Connect has nothing that this server refuses. It turns
// the client away only when a message is begun, so the failure belongs to SendMail.
TEST_F(SmtpTlsReal, PlainHeloWhereTlsIsRequiredIsRefusedAtMail)
{
    CSmtpSession smtp{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    smtp.SetTimeout(5000);
    ASSERT_TRUE(smtp.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_SMTP_REQUIRED_PORT"), "Quillbox")) << smtp.GetError();
    const std::string text = Message("x@mail.test");
    EXPECT_FALSE(smtp.SendMail("quillbox@localhost", "x@mail.test", text.data(), text.size()));
    EXPECT_TRUE(StartsWith(smtp.GetError(), "530 5.7.0")) << smtp.GetError();
}

TEST_F(SmtpTlsReal, BadCertificatesAreRefusedBeforeTheLogin)
{
    const struct {
        const char* name;
        const char* host;
        const char* portVariable;
        unsigned security;
        // Empty where issuer, name and date are to decide; those cases need the trusted CA, the
        // pinned ones do not.
        std::string fingerprint;
        std::string expected;
    } cases[] = {
        {"expired", "localhost", "QUILLBOX_TEST_TLS_SMTPS_EXPIRED_PORT", SECURITY_TLS, "",
         Failure(platform::TlsFailure::Expired, "localhost")},
        {"wrong name", "localhost", "QUILLBOX_TEST_TLS_SMTPS_WRONGNAME_PORT", SECURITY_TLS, "",
         Failure(platform::TlsFailure::NameMismatch, "localhost")},
        {"self-signed", "localhost", "QUILLBOX_TEST_TLS_SMTPS_SELFSIGNED_PORT", SECURITY_TLS, "",
         Failure(platform::TlsFailure::UnknownIssuer, "localhost")},
        // Pinned cases need no trusted CA.
        {"another fingerprint, STARTTLS", "127.0.0.1", "QUILLBOX_TEST_TLS_SMTP_STARTTLS_PORT", SECURITY_STARTTLS,
         selfFingerprint, platform::TlsFailureText(platform::TlsFailure::FingerprintMismatch, "127.0.0.1", goodFingerprint)},
        {"another fingerprint over IPv6", "::1", "QUILLBOX_TEST_TLS_SMTPS_PORT", SECURITY_TLS, selfFingerprint,
         platform::TlsFailureText(platform::TlsFailure::FingerprintMismatch, "::1", goodFingerprint)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case is passed over, so the two pinned ones run even where the CA cannot be
        // trusted.
        if (c.fingerprint.empty() && !NeedsTrustedCa())
            continue;
        CSmtpSession smtp{platform::CreateTcpConnection(), platform::CreateTlsConnection};
        smtp.SetTimeout(5000);
        smtp.SetSecurity(c.security, c.fingerprint);
        // A valid login is set on purpose: the error must still be the certificate's. A reply to
        // the login in its place would mean that the password had gone to a server that should
        // have been refused.
        smtp.SetLogin(user, pass);
        EXPECT_FALSE(smtp.Connect(c.host, Port(c.portVariable), "Quillbox"));
        EXPECT_EQ(smtp.GetError(), c.expected);
    }
}

// The counterpart of the self-signed case above: the kind of certificate refused there for its
// unknown issuer is accepted here by its fingerprint, and login, sending and delivery then work as
// usual.
TEST_F(SmtpTlsReal, APinnedSelfSignedServerTakesTheLogin)
{
    CSmtpSession smtp{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    smtp.SetTimeout(5000);
    smtp.SetSecurity(SECURITY_TLS, selfFingerprint);
    smtp.SetLogin(user, pass);
    ASSERT_TRUE(smtp.Connect("127.0.0.1", Port("QUILLBOX_TEST_TLS_SMTPS_SELFSIGNED_PORT"), "Quillbox")) << smtp.GetError();
    // As in the test of the modes, the last reply kept after Connect shows that the login was made
    // and accepted.
    EXPECT_TRUE(StartsWith(smtp.GetError(), "235")) << smtp.GetError();
    const std::string to = UniqueAddress("pinned");
    const std::string text = Message(to);
    ASSERT_TRUE(smtp.SendMail("quillbox@localhost", to, text.data(), text.size())) << smtp.GetError();
    EXPECT_TRUE(Delivered(to)) << to;
}

}  // namespace
