// The raw limit of IMAP against one server: what the bare client takes, in rounds, for
// the figures an IMAP session is later compared with.
//   imap_bench check HOST PORT USER PASS ROUNDS
//       one check per round: connect, greeting, LOGIN, EXAMINE INBOX, close
//   imap_bench fetch HOST PORT USER PASS COUNT ROUNDS
//       per round: connect, LOGIN, EXAMINE INBOX, then "UID FETCH n (BODY.PEEK[])" for
//       each n of 1..COUNT, every byte read and thrown away (timed from the first FETCH)
// Prints "bare SECONDS BYTES" (totals of the timed parts, bytes of one round) on stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BareImapClient.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "imap_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Server {
    std::string host, user, pass;
    unsigned short port;
};

void LogIn(BareImapClient& client, const Server& s)
{
    if (!client.Connect(s.host.c_str(), s.port) || !client.Login(s.user, s.pass) || !client.Examine("INBOX"))
        Fail("bare login or EXAMINE failed");
}

Clock::duration Check(const Server& s)
{
    const auto start = Clock::now();
    BareImapClient client;
    LogIn(client, s);
    client.Close();
    return Clock::now() - start;
}

Clock::duration Fetch(const Server& s, int count, std::size_t& bytes)
{
    BareImapClient client;
    LogIn(client, s);
    bytes = 0;
    const auto start = Clock::now();
    for (int uid = 1; uid <= count; ++uid) {
        const std::size_t got = client.FetchAndDiscard(std::to_string(uid));
        if (got == 0)
            Fail("bare UID FETCH " + std::to_string(uid) + " failed");
        bytes += got;
    }
    return Clock::now() - start;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "check" && argc == 7) || (mode == "fetch" && argc == 8))) {
        std::fprintf(stderr, "usage: imap_bench check HOST PORT USER PASS ROUNDS\n"
                             "       imap_bench fetch HOST PORT USER PASS COUNT ROUNDS\n");
        return 2;
    }
    const Server server{argv[2], argv[4], argv[5], static_cast<unsigned short>(std::atoi(argv[3]))};
    const int rounds = std::atoi(argv[argc - 1]);
    Clock::duration total{};
    std::size_t bytes = 0;
    for (int round = 0; round < rounds; ++round)
        total += mode == "check" ? Check(server) : Fetch(server, std::atoi(argv[6]), bytes);
    std::printf("bare %.6f %zu\n", Seconds(total), bytes);
    return 0;
}
