// A message's text, any bytes a POP3 server may send, through the transmission form the
// SMTP session gives it after DATA, and through the session itself to a server that
// accepts everything.
//
// Beyond the sanitizers' own checks, it traps when a promise is broken: a lone CR or LF
// on the wire, a line of one dot before the end of data (the data would end early and
// the next line be read as a command), a text that does not end with CR LF, a text of
// CR LF lines (with no line of one dot) not sent byte for byte, the pieces out of order
// or the session sending other bytes than the form.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "mail/SmtpSession.h"
#include "mail/TransmissionText.h"
#include "platform/Connection.h"

namespace {

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// An SMTP server that says yes to everything, one reply per wait, and keeps what it got.
class AcceptingServer final : public platform::Connection {
public:
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        m_open = true;
        return platform::ConnectResult::Connected;
    }
    bool SendAll(const char* data, std::size_t length, int) override
    {
        Check(m_open && length > 0);
        sent.append(data, length);
        return true;
    }
    long Receive(char* buffer, std::size_t room, int) override
    {
        static const char* const kReplies[] = {"220 ready\r\n", "250 hello\r\n", "250 ok\r\n", "250 ok\r\n",
                                               "354 go\r\n", "250 queued\r\n"};
        if (m_next >= sizeof kReplies / sizeof kReplies[0])
            return 0;
        const std::size_t length = std::strlen(kReplies[m_next]);
        Check(room >= length);
        std::memcpy(buffer, kReplies[m_next++], length);
        return static_cast<long>(length);
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int LastError() const override { return 0; }

    std::string sent;

private:
    bool m_open = false;
    std::size_t m_next = 0;
};

// A text of CR LF lines, the last one ended, none of one dot alone: left as it is.
bool AlreadySafe(const std::string& text)
{
    if (text.empty())
        return true;
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return ("\r\n" + text).find("\r\n.\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string form;
    std::size_t pieces = 0;
    const bool done = EmitTransmissionText(text.data(), text.size(), [&](const char* bytes, std::size_t length) {
        Check(length > 0);
        // Pieces of the text point into it; the bytes added are the form's own.
        const bool inText = bytes >= text.data() && bytes + length <= text.data() + text.size();
        Check(inText || std::string(bytes, length) == "\r\n" || std::string(bytes, length) == ".");
        form.append(bytes, length);
        ++pieces;
        return true;
    });
    Check(done);

    // CR only before LF, LF only after CR; the end line never inside; a final CR LF.
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form[i] == '\r')
            Check(i + 1 < form.size() && form[i + 1] == '\n');
        if (form[i] == '\n')
            Check(i > 0 && form[i - 1] == '\r');
    }
    Check(("\r\n" + form).find("\r\n.\r\n") == std::string::npos);
    Check(text.empty() == form.empty());
    if (!form.empty())
        Check(form.compare(form.size() - 2, 2, "\r\n") == 0);
    // What it adds: a CR or LF for each lone one, a dot for some lines, a final CR LF.
    Check(form.size() <= 3 * text.size() + 2);
    if (AlreadySafe(text))
        Check(form == text && pieces <= 1);

    // The session sends exactly the form between DATA's reply and the end of data.
    auto owned = std::make_unique<AcceptingServer>();
    AcceptingServer& server = *owned;
    CSmtpSession smtp(std::move(owned));
    Check(smtp.Connect("smtp.fuzz.invalid", 25, "Quillbox"));
    Check(smtp.SendMail("from@fuzz.invalid", "to@fuzz.invalid", text.data(), text.size()));
    const std::string commands = "HELO Quillbox\r\nMAIL FROM:<from@fuzz.invalid>\r\nRCPT TO:<to@fuzz.invalid>\r\nDATA\r\n";
    Check(server.sent == commands + form + "\r\n.\r\n");
    return 0;
}
