// The clients of bench/tls-forward.sh, one run of one client per process so that
// /usr/bin/time measures each alone. Every connection is TLS from the first byte and
// verifies the server against the trust store in SSL_CERT_FILE.
//   tls_forward_bench quillbox POPHOST POPPORT USER PASS SMTPHOST SMTPPORT TO JOURNAL
//       one check by CMainDlg::RunCheck with both security settings on SSL/TLS and the
//       SMTP login USER/PASS, finding every message new and forwarding it to TO
//   tls_forward_bench quillbox-plain ...
//       the same check in plain text (security settings none, the login to loopback)
//   tls_forward_bench bare-pop POPHOST POPPORT USER PASS COUNT
//       login, then RETR of messages 1 to COUNT, read and thrown away
//   tls_forward_bench bare-smtp SMTPHOST SMTPPORT USER PASS TO FILE...
//       EHLO, AUTH PLAIN, then the files' texts as RETR sends them, one transaction each
//   tls_forward_bench trust-ca CAFILE
//       under Wine: adds the test CA to the throw-away prefix's trust store (elsewhere
//       SSL_CERT_FILE names it)
// Each client prints the seconds of its own work on stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BareTlsClient.h"
#include "ForwardCheck.h"
#include "base/Base64.h"
#include "mail/Security.h"
#include "realserver/TestCaTrust.h"
#include "servers/DotStuffed.h"

const char kBenchName[] = "tls_forward_bench";

namespace {

using Clock = std::chrono::steady_clock;

// Both legs in one security mode, with the SMTP login USER/PASS.
int Quillbox(char** arg, unsigned security)
{
    return QuillboxCheck(arg, [arg, security](CMainDlg& dlg) {
        dlg.m_settings.m_nSecurityPOP = security;
        dlg.m_settings.m_nSecuritySmtp = security;
        dlg.m_settings.m_strUserSmtp = arg[2];
        dlg.m_settings.m_strPassSmtp = arg[3];
    });
}

bool Expect(BareTlsClient& client, const char* start)
{
    std::string line;
    for (;;) {
        if (!client.ReadLine(line) || line.compare(0, std::char_traits<char>::length(start), start) != 0)
            return false;
        if (line.size() < 4 || line[3] != '-')  // the last line of an SMTP reply, or a POP3 one
            return true;
    }
}

int BarePop(char** arg)
{
    const int count = std::atoi(arg[4]);
    const auto start = Clock::now();
    BareTlsClient client;
    if (!client.Connect(arg[0], Port(arg[1])) || !Expect(client, "+OK"))
        Fail("bare POP3 connect failed");
    if (!client.SendLine(std::string("USER ") + arg[2]) || !Expect(client, "+OK") ||
        !client.SendLine(std::string("PASS ") + arg[3]) || !Expect(client, "+OK"))
        Fail("bare POP3 login failed");
    std::size_t bytes = 0;
    for (int n = 1; n <= count; ++n) {
        if (!client.SendLine("RETR " + std::to_string(n)) || !Expect(client, "+OK"))
            Fail("bare RETR failed");
        bytes += client.DiscardUntilEndLine();
    }
    PrintSeconds(start);
    return bytes > 0 || count == 0 ? 0 : 1;
}

int BareSmtp(char** arg, int files)
{
    std::vector<std::string> texts;
    for (int i = 0; i < files; ++i) {
        std::ifstream in(arg[5 + i], std::ios::binary);
        texts.push_back(DotStuffed(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
    }
    const std::string to = arg[4];
    const auto start = Clock::now();
    BareTlsClient client;
    if (!client.Connect(arg[0], Port(arg[1])) || !Expect(client, "220") || !client.SendLine("EHLO bare") ||
        !Expect(client, "250"))
        Fail("bare SMTP connect failed");
    const std::string login = Base64Encode(std::string(1, '\0') + arg[2] + '\0' + arg[3]);
    if (!client.SendLine("AUTH PLAIN " + login) || !Expect(client, "235"))
        Fail("bare SMTP login failed");
    for (const std::string& text : texts) {
        if (!client.SendLine("MAIL FROM:<bare@localhost>") || !Expect(client, "250") ||
            !client.SendLine("RCPT TO:<" + to + ">") || !Expect(client, "250") || !client.SendLine("DATA") ||
            !Expect(client, "354") || !client.Send(text.data(), text.size()) || !client.Send("\r\n.\r\n", 5) ||
            !Expect(client, "250"))
            Fail("bare SMTP send failed");
    }
    PrintSeconds(start);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "quillbox" && argc == 10)
        return Quillbox(argv + 2, SECURITY_TLS);
    if (mode == "quillbox-plain" && argc == 10)
        return Quillbox(argv + 2, SECURITY_NONE);
    if (mode == "bare-pop" && argc == 7)
        return BarePop(argv + 2);
    if (mode == "bare-smtp" && argc >= 8)
        return BareSmtp(argv + 2, argc - 7);
    if (mode == "trust-ca" && argc == 3) {
        std::string why;
        if (!TrustTestCa(argv[2], why))
            Fail(why);
        return 0;
    }
    std::fprintf(stderr, "usage: see the comment at the top of bench/TlsForwardBench.cpp\n");
    return 2;
}
