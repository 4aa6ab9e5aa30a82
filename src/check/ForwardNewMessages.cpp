// The forwarding pass: every message above the old count goes out by SMTP, to the pager
// gateway with a "Subject:" line in front and whole to the forwarding address.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "base/Format.h"
#include "check/Forwarding.h"
#include "check/MailboxCheck.h"
#include "mail/SmtpSession.h"
#include "platform/MessageMemory.h"
#include "text/Texts.h"

namespace {

// The memory of the message at hand: the pager prefix's room in front of the text's room,
// which grows while the text arrives, up to most bytes. One for the whole pass, each
// message's size set anew, so that memory an earlier text reached is not taken (and
// faulted in) anew for the next. Never cleared: bytes beyond the text's NUL are never
// read, and memory that no text reaches is never touched.
class MessageBuffer {
public:
    MessageBuffer(const platform::MessageMemoryFactory& make, std::size_t most)
        : m_memory(make ? make(most) : std::make_unique<platform::HeapMessageMemory>(most))
    {
    }

    // Makes the buffer bytes long, keeping what it holds; false (and unchanged) when the
    // memory is not there.
    bool SetSize(std::size_t bytes)
    {
        char* data = m_memory ? m_memory->Resize(bytes) : nullptr;
        if (data == nullptr)
            return false;
        m_data = data;
        m_size = bytes;
        return true;
    }
    char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    std::unique_ptr<platform::MessageMemory> m_memory;
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

// Failed retrievals one after the other that end the pass: a server that refuses every
// RETR, or a count that a forged STAT inflated, gets no flood of empty copies.
constexpr int kMostFailedRetrievals = 3;

// The header of a text: up to its first empty line, no more than a session's Header reads.
std::string HeaderOf(const char* text, std::size_t length)
{
    const std::size_t within = std::min(length, HEADER_MAX_BYTES);
    for (std::size_t i = 0; i + 1 < within; ++i)
        if (text[i] == '\n' && (text[i + 1] == '\n' || (text[i + 1] == '\r' && i + 2 < within && text[i + 2] == '\n')))
            return std::string(text, i + 1);
    return std::string(text, within);
}

}  // namespace

std::unique_ptr<CSmtpSession> CMailboxCheck::NewSmtpSession()
{
    const MailSettings& s = m_settings;
    auto smtp = std::make_unique<CSmtpSession>(NewConnection(), m_services.secure);
    smtp->SetSecurity(s.m_nSecuritySmtp, s.m_strFingerprintSmtp);
    smtp->SetLogin(s.m_strUserSmtp, s.m_strPassSmtp);
    if (const std::shared_ptr<AccessTokenSource> tokens = Tokens(SmtpSignIn(s)))
        smtp->SetAccessTokens(tokens);
    return smtp;
}

void CMailboxCheck::ForwardNewMessages(CMailboxSession& pop, int count)
{
    // Counted wide, so that a count at the top of the int range still ends the pass.
    long long number = static_cast<long long>(m_state.lastCount) + 1;
    ForwardMessages(
        pop,
        [&number, count](ForwardItem& item) {
            if (number > count)
                return false;
            item = ForwardItem{};
            item.number = static_cast<int>(number++);
            return true;
        },
        nullptr);
}

void CMailboxCheck::ForwardMessages(CMailboxSession& session, const NextMessage& next, const MessageForwarded& forwarded)
{
    const MailSettings& s = m_settings;
    // Counting by unique ids, a copy counts only once the SMTP server has it whole: a
    // message that could not be retrieved is not sent empty but tried again next time.
    const bool sendFailedRetrievals = s.m_bUidl == 0;
    // Another mailbox's pass runs to its end first.
    const std::lock_guard<std::mutex> turn(m_runMemory->PassTurn());
    // One SMTP connection for the whole pass, made even when no message is due.
    const std::unique_ptr<CSmtpSession> made = NewSmtpSession();
    CSmtpSession& smtp = *made;
    if (!smtp.Connect(s.m_strServerSmtp, s.m_nPortSmtp, FORWARD_HELO_NAME)) {
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(TXT_JOURNAL_SMTP_CONNECT).c_str(), s.m_strServerSmtp.c_str(), s.m_nPortSmtp),
                   true);
        block.Line(smtp.GetError(), false);
        block.Line("", false);
        m_bForwardFailed = true;
        m_forwardFailureKind = smtp.GetFailureKind();
        return;
    }

    const bool pager = s.m_bPager && !s.m_strPagerAddress.empty() && !s.m_strPagerId.empty();
    const bool forward = s.m_bForward && !s.m_strForwardAddress.empty();
    // The prefix has room of its own in front of the text's room, so no pager number
    // can crowd the text out or overflow the buffer.
    const std::string prefix = pager ? "Subject:" + s.m_strPagerId + "\r\n" : std::string();
    MessageBuffer buffer(m_services.messageMemory, prefix.size() + FORWARD_MAX_ROOM);

    // The pass stops, with a block that says so, where no retrieval can succeed any more:
    // the mailbox's connection is gone (the server closed it, a wait failed, a text was cut or
    // left unread), or retrievals failed kMostFailedRetrievals times in a row (a message
    // refused for its size counts as one). A single failed retrieval is reported and its
    // branch still sends.
    int failedInARow = 0;
    auto stopped = [&](int n) {
        const bool gone = !session.IsConnected();
        if (!gone && failedInARow < kMostFailedRetrievals)
            return false;
        m_bForwardFailed = true;
        CJournalBlock block = Block();
        block.Line(StrFormat(Text(TXT_JOURNAL_FORWARD_STOPPED).c_str(), n), true);
        block.Line(gone ? Text(TXT_JOURNAL_POP_CLOSED)
                        : StrFormat(CountedText(TXT_JOURNAL_RETRIEVALS_FAILED, failedInARow).c_str(), failedInARow),
                   false);
        block.Line("", false);
        return true;
    };
    ForwardItem item;
    while (next(item)) {
        const int n = item.number;
        if (stopped(n))
            return;
        const int size = session.GetSize(n);
        if (!pager && !forward) {
            if (forwarded)
                forwarded(item, true);  // nothing is asked for: nothing is left to send
            continue;
        }

        // The size is the server's word: check it before it decides an allocation. A message
        // refused here, or without memory, counts as a failed retrieval.
        if (size < 0 || static_cast<std::size_t>(size) > FORWARD_MAX_TEXT) {
            ++failedInARow;
            m_bForwardFailed = true;
            CJournalBlock block = Block();
            block.Line(StrFormat(Text(TXT_JOURNAL_FORWARD_FAILED).c_str(), n), true);
            block.Line(size < 0 ? StrFormat(Text(TXT_JOURNAL_SIZE_NEGATIVE).c_str(), size)
                                : StrFormat(Text(TXT_JOURNAL_SIZE_TOO_LARGE).c_str(), size,
                                            std::to_string(FORWARD_MAX_TEXT).c_str()),
                       false);
            block.Line("", false);
            continue;
        }
        const std::size_t bytes = prefix.size() + ForwardTextRoom(static_cast<std::size_t>(size));
        if (!buffer.SetSize(bytes)) {
            ++failedInARow;
            m_bForwardFailed = true;
            CJournalBlock block = Block();
            block.Line(StrFormat(Text(TXT_JOURNAL_FORWARD_FAILED).c_str(), n), true);
            block.Line(StrFormat(Text(TXT_JOURNAL_NO_MEMORY).c_str(), std::to_string(bytes).c_str()), false);
            block.Line("", false);
            continue;
        }

        // Each branch retrieves the message anew into the buffer from offset on, and sends
        // what arrived, at its real length: stuffed dots and a size that the server got
        // wrong change nothing. A failed retrieval sends nothing of the text (the pager
        // still gets its prefix). Each branch's lines are one block.
        bool retrieved = true;
        auto retrieve = [&](CJournalBlock& block, std::size_t offset) -> std::size_t {
            retrieved = true;
            auto grow = [&](std::size_t, std::size_t& room) -> char* {
                const std::size_t larger = ForwardGrownRoom(room);
                if (larger == room || !buffer.SetSize(offset + larger))
                    return nullptr;
                room = larger;
                return buffer.Data() + offset;
            };
            std::size_t length = 0;
            if (session.Retrieve(n, buffer.Data() + offset, buffer.Size() - offset, &length, grow)) {
                failedInARow = 0;
                // The notification's sender and subject come from the text at hand.
                const bool wanted = std::find(m_summaryWanted.begin(), m_summaryWanted.end(), n) !=
                                    m_summaryWanted.end();
                if (wanted && m_summaryRead.count(n) == 0)
                    m_summaryRead[n] = ReadHeaderSummary(HeaderOf(buffer.Data() + offset, length), *m_services.text);
                return length;
            }
            retrieved = false;
            ++failedInARow;
            block.Line(StrFormat(Text(TXT_JOURNAL_RETR_FAILED).c_str(), n), true);
            block.Line(session.GetError(), false);
            return 0;
        };
        // True when the server accepted the copy.
        auto send = [&](CJournalBlock& block, const std::string& to, std::size_t length, const std::string& sent) {
            bool accepted = false;
            if (retrieved || sendFailedRetrievals) {
                accepted = smtp.SendMail(FORWARD_SENDER, to, buffer.Data(), length);
                if (accepted) {
                    block.Line(sent, true);
                } else {
                    block.Line(StrFormat(Text(TXT_JOURNAL_FORWARD_FAILED).c_str(), n), true);
                    block.Line(smtp.GetError(), false);
                }
            }
            block.Line("", false);
            m_bForwardFailed = m_bForwardFailed || !(accepted && retrieved);
            return accepted && retrieved;
        };

        // Checked again before each branch: the LIST, or the branch before, may have found
        // the connection gone.
        if (pager && !item.pagerSent) {
            if (stopped(n))
                return;
            CJournalBlock block = Block();
            std::memcpy(buffer.Data(), prefix.data(), prefix.size());
            const std::size_t length = retrieve(block, prefix.size());
            item.pagerSent = send(block, s.m_strPagerAddress, prefix.size() + length,
                                  StrFormat(Text(TXT_JOURNAL_PAGER_SENT).c_str(), n,
                                            s.m_strPagerAddress.c_str(), s.m_strPagerId.c_str()));
        }
        if (forward && !item.forwardSent) {
            if (stopped(n))
                return;
            CJournalBlock block = Block();
            const std::size_t length = retrieve(block, 0);
            item.forwardSent = send(block, s.m_strForwardAddress, length,
                                    StrFormat(Text(TXT_JOURNAL_FORWARDED).c_str(), n, s.m_strForwardAddress.c_str()));
        }
        if (forwarded)
            forwarded(item, (!pager || item.pagerSent) && (!forward || item.forwardSent));
    }
}
