// The SMTP session against a server that answers anything, split anywhere: the greeting,
// HELO, and the replies of a few mail transactions on one connection (one-line and
// multi-line replies, codes right and wrong, replies cut short by a close).
//
// Beyond the sanitizers' own checks, it traps when the session breaks a promise: a reply
// text grown without bound or holding a server's control character (it would write
// journal lines), commands that are not CR LF-terminated lines, message bytes that did
// not go out exactly as given, followed by the end of data.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ReplayConnection.h"
#include "mail/SmtpSession.h"

namespace {

// What a reply text may hold at most: the kept text of a long reply, or a failure text.
const std::string kMessage = "Subject: fuzz\r\n\r\n..dot\r\nbody\r\n";

constexpr std::size_t kMaxErrorText = 4 * SESSION_BUFFER_SIZE + 256;

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int mails = input.ConsumeIntegralInRange<int>(0, 3);

    auto owned = std::make_unique<ReplayConnection>(input);
    ReplayConnection& server = *owned;
    CSmtpSession smtp(std::move(owned));

    const bool connected = smtp.Connect("smtp.fuzz.invalid", 25, "Quillbox");
    Check(connected == (smtp.GetFailureKind() == FailureKind::None));  // every failure has its kind
    if (connected) {
        for (int i = 0; i < mails; ++i) {
            // A message as the forwarding pass hands it over: stuffed dots, CR LF lines,
            // or nothing at all.
            const std::string message = i == 1 ? std::string() : kMessage;
            const std::size_t before = server.sent.size();
            const bool sent = smtp.SendMail("quillbox@fuzz.invalid", "to@fuzz.invalid", message.data(), message.size());
            Check(sent == (smtp.GetFailureKind() == FailureKind::None));
            if (sent) {
                const std::string wire = server.sent.substr(before);
                const std::string tail = message + "\r\n.\r\n";
                Check(wire.size() >= tail.size() && wire.compare(wire.size() - tail.size(), tail.size(), tail) == 0);
            }
            Check(smtp.GetError().size() <= kMaxErrorText);
        }
    }
    Check(smtp.GetError().size() <= kMaxErrorText);
    // The one text of the program's own with a line break: the end of data that failed.
    const std::string error = smtp.GetError();
    if (error.rfind("sending command \r\n.\r\n is failed with WinSock error #", 0) != 0)
        for (const char c : error)
            Check((static_cast<unsigned char>(c) >= 0x20 || c == '\t') && c != 0x7F);

    // Commands are lines; the message bytes between DATA's reply and the end of data are
    // the only other bytes sent.
    const std::string& sent = server.sent;
    std::size_t start = 0;
    while (start < sent.size()) {
        if (sent.compare(start, 16, "Subject: fuzz\r\n\r") == 0) {
            // The message exactly as given, then the end of data unless its send failed.
            Check(sent.compare(start, kMessage.size(), kMessage) == 0);
            start += kMessage.size();
            continue;
        }
        if (sent.compare(start, 5, "\r\n.\r\n") == 0) {  // the end of an empty message
            start += 5;
            continue;
        }
        const std::size_t end = sent.find("\r\n", start);
        Check(end != std::string::npos);
        Check(sent.substr(start, end - start).find_first_of("\r\n") == std::string::npos);
        start = end + 2;
    }
    return 0;
}
