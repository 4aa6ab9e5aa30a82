#pragma once
// A server on a loopback port that plays an exact script of bytes to one client and
// records every byte the client sent: for byte-exact protocol cases (split replies,
// early close, huge lines) that no real server produces on demand.
//
//   ScriptedServer server;
//   server.Send("+OK ready\r\n").ReadLine().Send("+OK").Pause(50).Send("\r\n");
//   server.Start();
//   ... connect to 127.0.0.1:server.Port() ...
//   EXPECT_EQ(server.Received(), "USER me\r\n");
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host name that every resolver refuses by itself (its first label is longer than the 63
// characters a name may have), so a failed lookup sends no query off the machine.
inline constexpr char kUnresolvableHost[] =
    "unresolvable-label-longer-than-sixty-three-characters-is-never-looked-up.invalid";

class ScriptedServer {
public:
    enum class Loopback { IPv4, IPv6 };  // listen on 127.0.0.1 or on ::1

    explicit ScriptedServer(Loopback loopback = Loopback::IPv4);
    ~ScriptedServer();  // stops the script and closes everything

    // Script steps, played in order once a client has connected.
    ScriptedServer& Send(const std::string& bytes);         // one send of these bytes
    ScriptedServer& SendEachByte(const std::string& bytes); // one send per byte, with a pause between
    ScriptedServer& ReadLine();                              // read until the client has sent "\r\n"
    ScriptedServer& ReadUntil(const std::string& marker);    // read until what arrived ends with marker
    ScriptedServer& Pause(int milliseconds);
    ScriptedServer& Stall();     // keep the connection open, read and discard until the client closes
    ScriptedServer& Close();     // close the connection now (also done after the last step)

    ScriptedServer& Accept();    // close the connection and wait for the client's next one

    // A step that runs code on the server thread (for generated replies).
    ScriptedServer& Do(std::function<void(ScriptedServer&)> step);
    // The same for code that may end the script: false stops it there, unfinished.
    ScriptedServer& Step(std::function<bool(ScriptedServer&)> step);

    void Start();
    std::uint16_t Port() const { return m_port; }

    // Everything the client sent; waits for the script to finish (at most a few seconds).
    std::string Received();
    // True when the script ran to its end without a read time-out.
    bool Finished();

    // For Do and Step steps. A read takes what earlier steps left, as ReadLine does; false
    // when the client closed, the read timed out or the server is stopping.
    void SendNow(const std::string& bytes);
    bool ReadLineNow(std::string& line);  // the line without its CR LF
    bool ReadBytesNow(std::size_t count, std::string& bytes);

private:
    void Run();
    bool ReadUntilNow(const std::string& marker);
    bool ReceiveSome();
    bool WaitReadableOrStopped(std::intptr_t socket);
    void Join();

    std::vector<std::function<bool()>> m_steps;
    std::intptr_t m_listen = -1;
    std::intptr_t m_client = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::string m_received;
    std::size_t m_consumed = 0;  // bytes of m_received that earlier read steps have taken
    bool m_finished = false;
    bool m_stopped = false;
};
