// The clients of bench/forward.sh, one run of one client per process so that
// /usr/bin/time measures each alone:
//   forward_bench quillbox POPHOST POPPORT USER PASS SMTPHOST SMTPPORT TO JOURNAL
//       one check by CMainDlg::RunCheck that finds every message new and forwards it
//       to TO; the journal goes to JOURNAL
//   forward_bench bare-pop POPHOST POPPORT USER PASS COUNT
//       login, then RETR of messages 1 to COUNT, read and thrown away
//   forward_bench bare-smtp SMTPHOST SMTPPORT TO FILE...
//       the files' texts as RETR sends them (dot-stuffed), each in one transaction
// Each prints the seconds of its own work on stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BarePop3Client.h"
#include "BareSmtpSender.h"
#include "ForwardCheck.h"
#include "servers/DotStuffed.h"

const char kBenchName[] = "forward_bench";

namespace {

using Clock = std::chrono::steady_clock;

int BarePop(char** arg)
{
    const auto start = Clock::now();
    BarePop3Client client;
    if (!client.Connect(arg[0], Port(arg[1])) || !client.Command(std::string("USER ") + arg[2]) ||
        !client.Command(std::string("PASS ") + arg[3]))
        Fail("bare POP3 login failed");
    const int count = std::atoi(arg[4]);
    for (int n = 1; n <= count; ++n)
        if (client.RetrieveAndDiscard(n) == 0)
            Fail("bare RETR failed");
    PrintSeconds(start);
    return 0;
}

int BareSmtp(char** arg, int files)
{
    std::vector<std::string> texts;
    for (int i = 0; i < files; ++i) {
        std::ifstream in(arg[3 + i], std::ios::binary);
        texts.push_back(DotStuffed(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
    }
    const auto start = Clock::now();
    BareSmtpSender sender;
    if (!sender.Connect(arg[0], Port(arg[1])))
        Fail("bare SMTP connect failed");
    for (const std::string& text : texts)
        if (!sender.Send("bare@localhost", arg[2], text.data(), text.size()))
            Fail("bare SMTP send failed");
    PrintSeconds(start);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "quillbox" && argc == 10)
        return QuillboxCheck(argv + 2);
    if (mode == "bare-pop" && argc == 7)
        return BarePop(argv + 2);
    if (mode == "bare-smtp" && argc >= 6)
        return BareSmtp(argv + 2, argc - 5);
    std::fprintf(stderr, "usage: see the comment at the top of bench/ForwardBench.cpp\n");
    return 2;
}
