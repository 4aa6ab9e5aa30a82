#pragma once
// A connected byte stream to a server: what the mail sessions talk through.
// The plain TCP stream is one implementation; an encrypted stream can take its
// place without the sessions noticing. Every wait is bounded by a time-out.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The OS error number that a time-out leaves (WSAETIMEDOUT on Windows, ETIMEDOUT elsewhere).
int TimedOutErrorNumber();

// What ended a failed call, as far as a caller decides on it; LastError() has its number.
enum class FailureCause {
    Other,     // refused, reset, not connected, ...
    TimedOut,  // its wait ran out
    Aborted,   // Abort ended it
};

// The cause that one of the platform's error numbers tells.
FailureCause FailureCauseOf(int error);

enum class ConnectResult {
    Connected,
    NotResolved,   // the host name did not resolve; LastError() has the resolver's number
    NotConnected,  // no TCP connection within the time-out; LastError() has the OS number
    NotSecured,    // connected, but the encrypted stream could not be set up or the server's
                   // certificate was refused; FailureText() says why in plain words
};

class Connection {
public:
    virtual ~Connection() = default;

    // Resolves host and connects to it within timeoutMs milliseconds. Every address the
    // name has (IPv6 and IPv4) is tried in the resolver's order, all within that time.
    virtual ConnectResult Connect(const std::string& host, std::uint16_t port, int timeoutMs) = 0;

    // Sends all length bytes, each wait for room bounded by timeoutMs.
    // Returns false on failure with LastError() set.
    virtual bool SendAll(const char* data, std::size_t length, int timeoutMs) = 0;

    // Sends the first of length bytes (not 0), as many as the stream takes in one go, and
    // returns how many; -1 on failure with LastError() set (TimedOutErrorNumber() for a
    // time-out). A wait for room, when the stream takes none, is bounded by timeoutMs. So
    // a caller that bounds a whole transfer sees its progress after each call, however
    // many bytes it hands over. A plain stream sends what the OS takes at once; an
    // encrypted one sends whole records, a batch of them, each wait bounded by timeoutMs;
    // this default, for a stream that cannot send a part, sends them all.
    virtual long Send(const char* data, std::size_t length, int timeoutMs)
    {
        const std::size_t piece = length < kMostSentAtOnce ? length : kMostSentAtOnce;
        return SendAll(data, piece, timeoutMs) ? static_cast<long>(piece) : -1;
    }

    // Waits at most timeoutMs for data and receives at most room bytes.
    // Returns the number of bytes received, 0 when the peer closed the connection,
    // or -1 on failure with LastError() set (TimedOutErrorNumber() for a time-out).
    virtual long Receive(char* buffer, std::size_t room, int timeoutMs) = 0;

    // Closes the connection; safe to call more than once.
    virtual void Close() = 0;

    // From any thread, while another may be waiting in a call of this connection: ends
    // that wait at once and makes every later call fail. The connection stays to be
    // closed by its owner. A stream that cannot be woken leaves its waits to their
    // time-outs.
    virtual void Abort() {}

    virtual bool IsOpen() const = 0;

    // The OS error number of the last failed call.
    virtual int LastError() const = 0;

    // What ended the last failed call; a stream that cannot tell says Other.
    virtual FailureCause LastFailureCause() const { return FailureCause::Other; }

    // The connected peer's numeric address ("127.0.0.1", "::1"); empty when unknown.
    virtual std::string PeerAddress() const { return {}; }

    // A failure that no OS number describes (a refused certificate, a failed handshake),
    // in plain words; empty otherwise.
    virtual std::string FailureText() const { return {}; }

protected:
    // The most that one Send takes, so that its count fits its result everywhere.
    static constexpr std::size_t kMostSentAtOnce = std::size_t{1} << 28;

    // SendAll for a stream that implements Send: Send after Send, each with the time-out.
    bool SendEach(const char* data, std::size_t length, int timeoutMs)
    {
        while (length > 0) {
            const long sent = Send(data, length, timeoutMs);
            if (sent <= 0)
                return false;
            data += sent;
            length -= static_cast<std::size_t>(sent);
        }
        return true;
    }
};

using ConnectionFactory = std::function<std::unique_ptr<Connection>()>;

// A plain TCP connection over the platform's sockets.
std::unique_ptr<Connection> CreateTcpConnection();

}  // namespace platform
