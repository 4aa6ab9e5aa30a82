// The forwarding pass: every message above the old count goes out by SMTP, to the pager
// gateway with a "Subject:" line in front and whole to the forwarding address.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/MainDlg.h"
#include "base/Format.h"
#include "check/Forwarding.h"
#include "mail/PopSession.h"
#include "mail/SmtpSession.h"

namespace {

struct FreeMemory {
    void operator()(char* memory) const { std::free(memory); }
};
using MessageBuffer = std::unique_ptr<char, FreeMemory>;

}  // namespace

void CMainDlg::ForwardNewMessages(CPopSession& pop, int count)
{
    // One SMTP connection for the whole pass, made even when no message is due.
    CSmtpSession smtp(m_services.connect ? m_services.connect() : nullptr);
    smtp.SetSecurity(m_nSecuritySmtp, m_strFingerprintSmtp);
    smtp.SetLogin(m_strUserSmtp, m_strPassSmtp);
    smtp.SetTlsFactory(m_services.secure);
    if (!smtp.Connect(m_strServerSmtp, m_nPortSmtp, FORWARD_HELO_NAME)) {
        WriteLog(StrFormat("Unable connect to SMTP-server %s on port %d", m_strServerSmtp.c_str(), m_nPortSmtp), true);
        WriteLog(smtp.GetError(), false);
        WriteLog("", false);
        return;
    }

    const bool pager = m_bPager && !m_strPagerAddress.empty() && !m_strPagerId.empty();
    const bool forward = m_bForward && !m_strForwardAddress.empty();
    // The prefix has room of its own in front of the text's room, so no pager number
    // can crowd the text out or overflow the buffer.
    const std::string prefix = pager ? "Subject:" + m_strPagerId + "\r\n" : std::string();

    bool popInStep = true;  // false once the POP3 session has lost its place in the replies
    // Counted wide, so that a count at the top of the int range still ends the loop.
    for (long long number = static_cast<long long>(m_nLastCount) + 1; number <= count && popInStep; ++number) {
        const int n = static_cast<int>(number);
        const int size = pop.GetSize(n);
        if (!pager && !forward)
            continue;

        // The size is the server's word: check it before it decides an allocation.
        if (size < 0 || static_cast<std::size_t>(size) > FORWARD_MAX_TEXT) {
            WriteLog(StrFormat("Forward message #%d is failed", n), true);
            WriteLog(size < 0 ? StrFormat("The server gives the message a size of %d bytes", size)
                              : StrFormat("The message is %d bytes long, more than the ", size) +
                                    std::to_string(FORWARD_MAX_TEXT) + " bytes that can be forwarded",
                     false);
            WriteLog("", false);
            continue;
        }
        const std::size_t room = ForwardTextRoom(static_cast<std::size_t>(size));
        const std::size_t bytes = prefix.size() + room;
        MessageBuffer buffer(static_cast<char*>(m_services.allocateMessage ? m_services.allocateMessage(bytes)
                                                                           : std::calloc(bytes, 1)));
        if (!buffer) {
            WriteLog(StrFormat("Forward message #%d is failed", n), true);
            WriteLog("Unable to allocate " + std::to_string(bytes) + " bytes for the message", false);
            WriteLog("", false);
            continue;
        }

        // Each branch retrieves the message anew and sends what arrived, at its real
        // length: stuffed dots and a size that the server got wrong change nothing. A
        // failed retrieval sends nothing of the text (the pager still gets its prefix).
        auto retrieve = [&](char* text, std::size_t textRoom) -> std::size_t {
            std::size_t length = 0;
            if (pop.Retrieve(n, text, textRoom, &length))
                return length;
            WriteLog(StrFormat("Command Retr %d is failed", n), true);
            WriteLog(pop.GetError(), false);
            if (length + 1 >= textRoom) {
                // A text that outgrew its room leaves the rest of itself unread, and the
                // session would take a piece of it for the next reply.
                WriteLog("The message is longer than its size allows; no further message is retrieved", false);
                popInStep = false;
            }
            return 0;
        };
        auto send = [&](const std::string& to, std::size_t length, const std::string& sent) {
            if (smtp.SendMail(FORWARD_SENDER, to, buffer.get(), length))
                WriteLog(sent, true);
            else {
                WriteLog(StrFormat("Forward message #%d is failed", n), true);
                WriteLog(smtp.GetError(), false);
            }
            WriteLog("", false);
        };

        if (pager) {
            // The buffer is zero-filled from its allocation.
            std::memcpy(buffer.get(), prefix.data(), prefix.size());
            const std::size_t length = retrieve(buffer.get() + prefix.size(), room);
            send(m_strPagerAddress, prefix.size() + length,
                 StrFormat("Message %d is sended to %s with Subject:%s", n, m_strPagerAddress.c_str(), m_strPagerId.c_str()));
        }
        if (forward && popInStep) {
            if (pager)
                std::memset(buffer.get(), 0, bytes);
            const std::size_t length = retrieve(buffer.get(), bytes);
            send(m_strForwardAddress, length, StrFormat("Message %d is forwarded to %s", n, m_strForwardAddress.c_str()));
        }
    }
}
