// Times the POP3 session against a bare client on the same server, in alternating
// rounds so that both see the same server and machine state.
//   pop3_bench check HOST PORT USER PASS ROUNDS
//       one check per round each: connect, greeting, USER, PASS, STAT, close
//   pop3_bench retrieve HOST PORT USER PASS MESSAGE ROUNDS
//       one RETR of MESSAGE per round each: the session into a buffer of LIST size
//       plus 4096 bytes allocated per message, the bare client read and discarded
// Prints "quillbox SECONDS bare SECONDS" (totals of the timed parts) on stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BarePop3Client.h"
#include "mail/PopSession.h"
#include "platform/Tls.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "pop3_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Server {
    std::string host, user, pass;
    unsigned short port;
};

Clock::duration SessionCheck(const Server& s)
{
    const auto start = Clock::now();
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    if (!session.Connect(s.host, s.port) || !session.Login(s.user, s.pass))
        Fail("session check: " + session.GetError());
    session.Close();
    return Clock::now() - start;
}

Clock::duration BareCheck(const Server& s)
{
    const auto start = Clock::now();
    BarePop3Client client;
    if (!client.Connect(s.host.c_str(), s.port) || !client.Command("USER " + s.user) ||
        !client.Command("PASS " + s.pass) || !client.Command("STAT"))
        Fail("bare check failed");
    client.Close();
    return Clock::now() - start;
}

Clock::duration SessionRetrieve(const Server& s, int n)
{
    CPopSession session{platform::CreateTcpConnection(), platform::CreateTlsConnection};
    if (!session.Connect(s.host, s.port) || !session.Login(s.user, s.pass))
        Fail("session login: " + session.GetError());
    const int size = session.GetSize(n);
    if (size <= 0)
        Fail("LIST: " + session.GetError());
    const auto start = Clock::now();
    const std::size_t room = static_cast<std::size_t>(size) + SESSION_BUFFER_SIZE;
    std::unique_ptr<char[]> buffer(new char[room]);
    std::size_t length = 0;
    if (!session.Retrieve(n, buffer.get(), room, &length))
        Fail("Retrieve: " + session.GetError());
    const auto took = Clock::now() - start;
    if (length < static_cast<std::size_t>(size))
        Fail("Retrieve gave " + std::to_string(length) + " bytes of " + std::to_string(size));
    return took;
}

Clock::duration BareRetrieve(const Server& s, int n)
{
    BarePop3Client client;
    if (!client.Connect(s.host.c_str(), s.port) || !client.Command("USER " + s.user) || !client.Command("PASS " + s.pass))
        Fail("bare login failed");
    const auto start = Clock::now();
    if (client.RetrieveAndDiscard(n) == 0)
        Fail("bare RETR failed");
    return Clock::now() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "check" && argc == 7) || (mode == "retrieve" && argc == 8))) {
        std::fprintf(stderr, "usage: pop3_bench check HOST PORT USER PASS ROUNDS\n"
                             "       pop3_bench retrieve HOST PORT USER PASS MESSAGE ROUNDS\n");
        return 2;
    }
    const Server server{argv[2], argv[4], argv[5], static_cast<unsigned short>(std::atoi(argv[3]))};
    const int rounds = std::atoi(argv[argc - 1]);
    const int message = mode == "retrieve" ? std::atoi(argv[6]) : 0;

    Clock::duration session{}, bare{};
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so neither always meets a freshly warmed server.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0))
                session += mode == "check" ? SessionCheck(server) : SessionRetrieve(server, message);
            else
                bare += mode == "check" ? BareCheck(server) : BareRetrieve(server, message);
        }
    }
    std::printf("quillbox %.6f bare %.6f\n", Seconds(session), Seconds(bare));
    return 0;
}
