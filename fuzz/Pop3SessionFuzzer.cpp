// The POP3 session against a server that sends anything, split anywhere: the greeting,
// the login replies, STAT and LIST parsing, and the RETR loop with a small room and with
// the room the forwarding pass gives (LIST size + one session buffer).
//
// Beyond the sanitizers' own checks, it traps when the session breaks a promise: a text
// longer than its room or without its NUL, a text taken as whole that did not end with
// its end line, a count changed by a failed login, a command that is not one CR
// LF-terminated line, the password in a failure text that the server did not send, a
// control character of the server's in a failure text (it would write journal lines).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ReplayConnection.h"
#include "mail/PopSession.h"

namespace {

const std::string kUser = "test";
const std::string kPass = "pw-7f3a";

// The largest LIST size taken at its word for the room; fuzzing has no use for more.
constexpr int kMaxLargeRoomSize = 1 << 16;

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// No failure text holds a control character but TAB: a server's are shown as \xNN.
void CheckShown(const std::string& text)
{
    for (const char c : text)
        Check((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7F);
}

// Every command is one line: it ends with CR LF and holds no other line break.
void CheckCommandLines(const std::string& sent)
{
    std::size_t start = 0;
    while (start < sent.size()) {
        const std::size_t end = sent.find("\r\n", start);
        Check(end != std::string::npos);
        const std::string line = sent.substr(start, end - start);
        Check(line.find_first_of("\r\n") == std::string::npos);
        start = end + 2;
    }
}

void CheckRetrieve(CPopSession& pop, FuzzedDataProvider& input, ReplayConnection& server, int n, std::size_t room)
{
    // Exactly room bytes on the heap, so a write past them is an overflow ASan sees.
    std::unique_ptr<char[]> buffer(new char[room]);
    const std::string before = pop.GetError();
    std::size_t length = 12345;
    const bool withLength = input.ConsumeBool();
    const bool ok = pop.Retrieve(n, buffer.get(), room, withLength ? &length : nullptr);
    if (withLength) {
        Check(length < room);
        // A failure before the text began (a refused number, a negative status line)
        // leaves the buffer untouched; any text is NUL-terminated.
        if (ok || length > 0)
            Check(buffer[length] == '\0');
    }
    Check(ok || pop.GetFailureKind() != FailureKind::None);  // every failure has its kind
    if (ok) {
        Check(pop.GetError() == before);  // a success leaves the text of the step before
        // A whole text came with its end line: it is empty or ends with its last CR LF.
        if (withLength)
            Check(length == 0 || (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n'));
    }
    CheckShown(pop.GetError());
    if (pop.GetError().find(kPass) != std::string::npos)
        Check(server.received.find(kPass) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t smallRoom = input.ConsumeIntegralInRange<std::size_t>(1, 300);
    const int messages = input.ConsumeIntegralInRange<int>(0, 3);

    auto owned = std::make_unique<ReplayConnection>(input);
    ReplayConnection& server = *owned;
    CPopSession pop(std::move(owned));

    const bool connected = pop.Connect("pop.fuzz.invalid", 110);
    Check(connected == (pop.GetFailureKind() == FailureKind::None));
    if (connected) {
        const bool loggedIn = pop.Login(kUser, kPass);
        Check(loggedIn == (pop.GetFailureKind() == FailureKind::None));
        if (!loggedIn)
            Check(pop.m_nCount == 0);
        if (pop.GetError().find(kPass) != std::string::npos)
            Check(server.received.find(kPass) != std::string::npos);
        CheckShown(pop.GetError());
        if (loggedIn) {
            for (int i = 0; i < messages; ++i) {
                // Mostly the next message, sometimes one outside the mailbox.
                const int n = input.ConsumeIntegralInRange<int>(-1, 4);
                const int listed = pop.GetSize(n);
                const bool large = input.ConsumeBool();
                const std::size_t room = large && listed >= 0 && listed <= kMaxLargeRoomSize
                                             ? static_cast<std::size_t>(listed) + SESSION_BUFFER_SIZE
                                             : smallRoom;
                CheckRetrieve(pop, input, server, n, room);
            }
        }
    }
    pop.Close();
    pop.Close();
    CheckCommandLines(server.sent);
    return 0;
}
