/*
 * Drives an SMTP session in lock step over a blocking socket: each command goes out only after the
 * previous reply carried its expected code. The && chains stop at the first failure and leave the
 * transaction where it was. Bytes received beyond the current reply line wait in m_buffer for the
 * next one.
 */
#include "BareSmtpSender.h"

#include <algorithm>
#include <cstring>

BareSmtpSender::~BareSmtpSender() { bare::Close(m_socket); }

bool BareSmtpSender::Connect(const char* address, unsigned short port)
{
    m_socket = bare::Connect(address, port);
    return m_socket != bare::kNoSocket && Reply("220") && Command("HELO bare", "250");
}

bool BareSmtpSender::Send(const std::string& from, const std::string& to, const char* data, std::size_t length)
{
    return Command("MAIL FROM:<" + from + ">", "250") && Command("RCPT TO:<" + to + ">", "250") &&
           Command("DATA", "354") && bare::SendAll(m_socket, data, length) && bare::SendAll(m_socket, "\r\n.\r\n", 5) &&
           Reply("250");
}

bool BareSmtpSender::Command(const std::string& line, const char* code)
{
    const std::string bytes = line + "\r\n";
    return bare::SendAll(m_socket, bytes.data(), bytes.size()) && Reply(code);
}

bool BareSmtpSender::Reply(const char* code)
{
    static const char kCrLf[] = "\r\n";
    for (;;) {
        const char* end = std::search(m_buffer, m_buffer + m_filled, kCrLf, kCrLf + 2);
        if (end != m_buffer + m_filled) {
            const std::size_t used = static_cast<std::size_t>(end - m_buffer) + 2;
            const bool ok = std::strncmp(m_buffer, code, 3) == 0;
            // "250-SIZE" announces further lines, "250 OK" does not. With used < 6 fewer than four
            // characters came before the CR LF, as in "250", so m_buffer[3] is no separator.
            const bool last = used < 6 || m_buffer[3] != '-';
            std::memmove(m_buffer, m_buffer + used, m_filled - used);
            m_filled -= used;
            // A wrong code ends the read at once, even inside a multi-line reply.
            if (!ok || last)
                return ok;
            continue;
        }
        if (m_filled == sizeof m_buffer)
            return false;
        const long got = bare::Receive(m_socket, m_buffer + m_filled, sizeof m_buffer - m_filled);
        if (got <= 0)
            return false;
        m_filled += static_cast<std::size_t>(got);
    }
}
