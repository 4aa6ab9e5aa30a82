/*
 * Sends tagged IMAP commands over a blocking socket and consumes the replies without keeping them.
 * Received bytes pass through one fixed buffer, whose unread part lies between m_start and
 * m_filled. Lines are scanned there, while literals are skipped by count, past the buffer when
 * they outgrow it. Connect must succeed before a command is sent, and one command is answered in
 * full before the next goes out.
 */
#include "BareImapClient.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kReceivePiece = 256 * 1024;

}  // namespace

BareImapClient::BareImapClient() : m_buffer(kReceivePiece) {}

BareImapClient::~BareImapClient() { Close(); }

bool BareImapClient::Connect(const char* address, unsigned short port)
{
    m_socket = bare::Connect(address, port);
    m_start = m_filled = 0;
    if (m_socket == bare::kNoSocket)
        return false;
    // The greeting: one untagged line.
    for (;;) {
        const char* begin = m_buffer.data() + m_start;
        const void* end = std::memchr(begin, '\n', m_filled - m_start);
        if (end != nullptr) {
            m_start = static_cast<std::size_t>(static_cast<const char*>(end) - m_buffer.data()) + 1;
            return std::strncmp(begin, "* OK", 4) == 0;
        }
        if (!Fill())
            return false;
    }
}

bool BareImapClient::Fill()
{
    // Moving the unread bytes to the front frees the room behind them, but makes earlier pointers
    // and offsets into the buffer stale.
    if (m_start > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_start, m_filled - m_start);
        m_filled -= m_start;
        m_start = 0;
    }
    if (m_filled == m_buffer.size())
        return false;  // a line longer than the buffer
    const long got = bare::Receive(m_socket, m_buffer.data() + m_filled, m_buffer.size() - m_filled);
    if (got <= 0)
        return false;
    m_filled += static_cast<std::size_t>(got);
    return true;
}

bool BareImapClient::ReadUntilTagged(std::size_t* bytes)
{
    // The closing space keeps tag b1 from matching a line that starts with b12.
    const std::string tag = "b" + std::to_string(m_tag) + " ";
    std::size_t searched = m_start;
    for (;;) {
        const char* begin = m_buffer.data() + m_start;
        const char* found = static_cast<const char*>(std::memchr(m_buffer.data() + searched, '\n', m_filled - searched));
        if (found == nullptr) {
            const std::size_t into = m_filled - m_start;
            if (!Fill())
                return false;
            // Fill has moved the unread bytes to offset 0, so with 10 of them the search resumes
            // at 10 and doesn't scan them again.
            searched = into;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(found - begin) + 1;  // with its line end
        m_start += length;
        searched = m_start;
        if (bytes != nullptr)
            *bytes += length;
        if (length >= tag.size() && std::memcmp(begin, tag.data(), tag.size()) == 0)
            return length >= tag.size() + 2 && std::memcmp(begin + tag.size(), "OK", 2) == 0;
        // A line that ends in "{n}" is followed by n bytes of a literal: skipped.
        if (length < 4 || begin[length - 3] != '}')
            continue;
        // For a line ending in "{5}" and CR LF, this starts on the 5 and walks back to the brace;
        // strtoull then stops at the closing one.
        const char* open = begin + length - 4;
        while (open > begin && *open != '{')
            --open;
        if (*open != '{')
            continue;
        std::size_t left = std::strtoull(open + 1, nullptr, 10);
        if (bytes != nullptr)
            *bytes += left;
        const std::size_t buffered = std::min(left, m_filled - m_start);
        m_start += buffered;
        left -= buffered;
        // Anything still left means the buffered bytes are all consumed, so the buffer can be
        // overwritten from its start. The count asked for never exceeds left, which keeps the text
        // after the literal for the next Fill.
        while (left > 0) {
            const long got = bare::Receive(m_socket, m_buffer.data(), std::min(left, m_buffer.size()));
            if (got <= 0)
                return false;
            left -= static_cast<std::size_t>(got);
        }
        if (m_start == m_filled)
            m_start = m_filled = 0;
        searched = m_start;
    }
}

bool BareImapClient::Command(const std::string& command)
{
    const std::string line = "b" + std::to_string(++m_tag) + " " + command + "\r\n";
    return bare::SendAll(m_socket, line.data(), line.size()) && ReadUntilTagged(nullptr);
}

std::size_t BareImapClient::FetchAndDiscard(const std::string& uids)
{
    const std::string line = "b" + std::to_string(++m_tag) + " UID FETCH " + uids + " (BODY.PEEK[])\r\n";
    std::size_t bytes = 0;
    if (!bare::SendAll(m_socket, line.data(), line.size()) || !ReadUntilTagged(&bytes))
        return 0;
    // The tagged line is counted too, so success is never 0.
    return bytes;
}

void BareImapClient::Close()
{
    bare::Close(m_socket);
    m_socket = bare::kNoSocket;
}
