#include "servers/ImapServer.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "base/Base64.h"
#include "platform/Connection.h"
#include "servers/DotStuffed.h"
#include "servers/ServerVariables.h"

namespace {

constexpr int kTimeoutMs = 10000;
constexpr std::size_t kMostAnswer = 16 * 1024 * 1024;

// One TCP conversation with a server of the set, every wait bounded.
class Talk {
public:
    std::string Open(const std::string& host, std::uint16_t port)
    {
        if (m_connection->Connect(host, port, kTimeoutMs) != platform::ConnectResult::Connected)
            return "no connection to " + host + ":" + std::to_string(port) + " (error " +
                   std::to_string(m_connection->LastError()) + ")";
        return "";
    }

    std::string Send(const std::string& bytes)
    {
        return m_connection->SendAll(bytes.data(), bytes.size(), kTimeoutMs)
                   ? ""
                   : "a send failed (error " + std::to_string(m_connection->LastError()) + ")";
    }

    // The next line, without its CR LF.
    std::string ReadLine(std::string& line)
    {
        for (;;) {
            const std::size_t end = m_pending.find("\r\n");
            if (end != std::string::npos) {
                line = m_pending.substr(0, end);
                m_pending.erase(0, end + 2);
                return "";
            }
            if (const std::string why = ReceiveMore(); !why.empty())
                return why;
        }
    }

    // Everything up to the server's close.
    std::string ReadAll(std::string& all)
    {
        for (;;) {
            const std::string why = ReceiveMore();
            if (why == "closed") {
                all = std::move(m_pending);
                return "";
            }
            if (!why.empty())
                return why;
        }
    }

    // An SMTP-style reply (LMTP's): its last line, after any "NNN-" lines.
    std::string ReadReply(std::string& reply)
    {
        do {
            if (const std::string why = ReadLine(reply); !why.empty())
                return why;
        } while (reply.size() > 3 && reply[3] == '-');
        return "";
    }

private:
    std::string ReceiveMore()
    {
        char buffer[16384];
        const long got = m_connection->Receive(buffer, sizeof buffer, kTimeoutMs);
        if (got == 0)
            return "closed";
        if (got < 0)
            return "a receive failed (error " + std::to_string(m_connection->LastError()) + ")";
        if (m_pending.size() + static_cast<std::size_t>(got) > kMostAnswer)
            return "an answer of more than " + std::to_string(kMostAnswer) + " bytes";
        m_pending.append(buffer, static_cast<std::size_t>(got));
        return "";
    }

    std::unique_ptr<platform::Connection> m_connection = platform::CreateTcpConnection();
    std::string m_pending;
};

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The little JSON that doveadm answers with: arrays, objects, strings, numbers.
struct Json {
    enum class Type { Null, Scalar, String, Array, Object };
    Type type = Type::Null;
    std::string text;  // a string's value, a number's or literal's text
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) {}

    bool Whole(Json& value)
    {
        if (!Value(value, 0))
            return false;
        Blanks();
        return m_at == m_text.size();
    }

private:
    void Blanks()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\t'))
            ++m_at;
    }
    bool Take(char c)
    {
        Blanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        out.clear();
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char e = m_text[m_at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (m_text.size() - m_at < 4)
                    return false;
                const std::string digits = m_text.substr(m_at, 4);
                char* end = nullptr;
                const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
                if (end != digits.c_str() + 4)
                    return false;
                m_at += 4;
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {  // doveadm sends none beyond the first plane
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default: out += e; break;  // '"', '\\', '/'
            }
        }
        return false;
    }

    bool Value(Json& value, int depth)
    {
        if (depth > 16)
            return false;
        Blanks();
        if (m_at >= m_text.size())
            return false;
        if (m_text[m_at] == '"') {
            value.type = Json::Type::String;
            return String(value.text);
        }
        if (Take('[')) {
            value.type = Json::Type::Array;
            if (Take(']'))
                return true;
            do {
                value.items.emplace_back();
                if (!Value(value.items.back(), depth + 1))
                    return false;
            } while (Take(','));
            return Take(']');
        }
        if (Take('{')) {
            value.type = Json::Type::Object;
            if (Take('}'))
                return true;
            do {
                std::pair<std::string, Json> field;
                if (!String(field.first) || !Take(':') || !Value(field.second, depth + 1))
                    return false;
                value.fields.push_back(std::move(field));
            } while (Take(','));
            return Take('}');
        }
        const std::size_t start = m_at;
        while (m_at < m_text.size() && std::string("{}[],: \r\n\t\"").find(m_text[m_at]) == std::string::npos)
            ++m_at;
        value.type = Json::Type::Scalar;
        value.text = m_text.substr(start, m_at - start);
        return !value.text.empty();
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

// A number doveadm wrote as a string; 0 for anything else.
std::uint32_t Number(const std::string& text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value <= 0xFFFFFFFFu ? static_cast<std::uint32_t>(value) : 0;
}

std::string Describe(const Json& value)
{
    std::string text;
    for (const auto& [name, field] : value.fields)
        text += (text.empty() ? "" : ", ") + name + " " + (field.type == Json::Type::Object ? "{...}" : field.text);
    return text;
}

}  // namespace

ImapServer ImapServer::FromVariables()
{
    ImapServer s;
    s.host = Variable("QUILLBOX_TEST_IMAP_HOST");
    s.port = Port("QUILLBOX_TEST_IMAP_PORT");
    s.imapsPort = Port("QUILLBOX_TEST_IMAP_IMAPS_PORT");
    s.fingerprint = Variable("QUILLBOX_TEST_IMAP_FINGERPRINT");
    s.ca = Variable("QUILLBOX_TEST_IMAP_CA");
    s.user = Variable("QUILLBOX_TEST_IMAP_USER");
    s.pass = Variable("QUILLBOX_TEST_IMAP_PASS");
    s.utf8User = Variable("QUILLBOX_TEST_IMAP_UTF8_USER");
    s.utf8Pass = Variable("QUILLBOX_TEST_IMAP_UTF8_PASS");
    s.maildir = Variable("QUILLBOX_TEST_IMAP_MAILDIR");
    s.idleNotifySeconds = std::atoi(Variable("QUILLBOX_TEST_IMAP_IDLE_NOTIFY_SECONDS").c_str());
    s.scratchPass = Variable("QUILLBOX_TEST_IMAP_SCRATCH_PASS");
    s.m_lmtpPort = Port("QUILLBOX_TEST_IMAP_LMTP_PORT");
    s.m_adminPort = Port("QUILLBOX_TEST_IMAP_ADMIN_PORT");
    s.m_adminKey = Variable("QUILLBOX_TEST_IMAP_ADMIN_KEY");
    s.m_scratchPrefix = Variable("QUILLBOX_TEST_IMAP_SCRATCH_PREFIX");
    s.m_mail = Variable("QUILLBOX_TEST_IMAP_MAIL");
    return s;
}

std::string ImapServer::ScratchUser(const std::string& purpose) const
{
    // Unique across the test processes of one run and across runs on one set: a random
    // part, the time and a count.
    static std::atomic<unsigned> made{0};
    static const unsigned long long random = std::random_device{}();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::string name = m_scratchPrefix;
    for (char c : purpose)
        name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '-';
    char unique[64];
    std::snprintf(unique, sizeof unique, "-%llx-%llx-%u", random,
                  static_cast<unsigned long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()),
                  ++made);
    return name + unique;
}

std::filesystem::path ImapServer::MaildirOf(const std::string& name) const
{
    return m_mail / std::filesystem::u8path(name) / "Maildir";
}

std::string ImapServer::Deliver(const std::string& name, const std::string& message, const std::string& folder) const
{
    Talk lmtp;
    std::string reply;
    const auto step = [&](const std::string& send, char expected) -> std::string {
        if (!send.empty())
            if (const std::string why = lmtp.Send(send); !why.empty())
                return why;
        if (const std::string why = lmtp.ReadReply(reply); !why.empty())
            return why;
        return reply.empty() || reply[0] != expected ? "LMTP answered \"" + reply + "\" to " + send.substr(0, 4) : "";
    };
    const std::string recipient = folder.empty() ? name : name + "+" + folder;
    std::string text = DotStuffed(message);
    if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)
        text += "\r\n";
    for (const auto& [send, expected] : std::vector<std::pair<std::string, char>>{
             {"", '2'},
             {"LHLO quillbox.test\r\n", '2'},
             {"MAIL FROM:<sender@mail.test>\r\n", '2'},
             {"RCPT TO:<" + recipient + ">\r\n", '2'},
             {"DATA\r\n", '3'},
             {text + ".\r\n", '2'},
             {"QUIT\r\n", '2'}}) {
        if (send.empty()) {
            if (const std::string why = lmtp.Open(host, m_lmtpPort); !why.empty())
                return why;
        }
        if (const std::string why = step(send, expected); !why.empty())
            return "delivery to " + recipient + ": " + why;
    }
    return "";
}

std::string ImapServer::Admin(const std::string& command, const std::string& parameters,
                              std::vector<std::map<std::string, std::string>>& rows) const
{
    const std::string body = "[[" + JsonString(command) + "," + parameters + ",\"t\"]]";
    Talk http;
    if (const std::string why = http.Open(host, m_adminPort); !why.empty())
        return why;
    const std::string request = "POST /doveadm/v1 HTTP/1.1\r\nHost: " + host +
                                "\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                "Authorization: X-Dovecot-API " + Base64Encode(m_adminKey) +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string answer;
    if (std::string why = http.Send(request); !why.empty() || !(why = http.ReadAll(answer)).empty())
        return "doveadm " + command + ": " + why;
    const std::size_t headersEnd = answer.find("\r\n\r\n");
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || headersEnd == std::string::npos)
        return "doveadm " + command + ": no HTTP answer";
    if (answer.compare(9, 3, "200") != 0)
        return "doveadm " + command + ": " + answer.substr(0, answer.find("\r\n"));
    Json json;
    if (!JsonReader(answer.substr(headersEnd + 4)).Whole(json) || json.items.size() != 1 ||
        json.items[0].items.size() != 3)
        return "doveadm " + command + ": an answer that is not doveadm's JSON";
    const Json& result = json.items[0];
    if (result.items[0].text != "doveadmResponse")
        return "doveadm " + command + ": " + result.items[0].text + " (" + Describe(result.items[1]) + ")";
    rows.clear();
    for (const Json& item : result.items[1].items) {
        std::map<std::string, std::string> row;
        for (const auto& [field, value] : item.fields)
            row[field] = value.text;
        rows.push_back(std::move(row));
    }
    return "";
}

std::string ImapServer::Flags(const std::string& name, const std::string& folder,
                              std::map<std::uint32_t, std::string>& flags) const
{
    std::vector<std::map<std::string, std::string>> rows;
    const std::string parameters = "{\"user\":" + JsonString(name) + ",\"field\":[\"uid\",\"flags\"],\"query\":[" +
                                   "\"mailbox\"," + JsonString(folder) + ",\"all\"]}";
    if (const std::string why = Admin("fetch", parameters, rows); !why.empty())
        return why;
    flags.clear();
    for (auto& row : rows) {
        std::string kept;
        std::size_t at = 0;
        const std::string& all = row["flags"];
        while (at < all.size()) {
            std::size_t end = all.find(' ', at);
            if (end == std::string::npos)
                end = all.size();
            const std::string flag = all.substr(at, end - at);
            if (!flag.empty() && flag != "\\Recent")
                kept += (kept.empty() ? "" : " ") + flag;
            at = end + 1;
        }
        flags[Number(row["uid"])] = kept;
    }
    return "";
}

std::string ImapServer::Kick(const std::string& name) const
{
    std::vector<std::map<std::string, std::string>> rows;
    return Admin("kick", "{\"mask\":[" + JsonString(name) + "]}", rows);
}

std::string ImapServer::DeleteFolder(const std::string& name, const std::string& folder) const
{
    std::vector<std::map<std::string, std::string>> rows;
    return Admin("mailboxDelete", "{\"user\":" + JsonString(name) + ",\"mailbox\":[" + JsonString(folder) + "]}", rows);
}

std::string ImapServer::CreateFolder(const std::string& name, const std::string& folder) const
{
    std::vector<std::map<std::string, std::string>> rows;
    return Admin("mailboxCreate", "{\"user\":" + JsonString(name) + ",\"mailbox\":[" + JsonString(folder) + "]}", rows);
}

std::string ImapServer::State(const std::string& name, const std::string& folder, FolderState& state) const
{
    std::vector<std::map<std::string, std::string>> rows;
    const std::string parameters = "{\"user\":" + JsonString(name) +
                                   ",\"field\":[\"uidvalidity\",\"uidnext\",\"messages\"],\"mailboxMask\":[" +
                                   JsonString(folder) + "]}";
    if (const std::string why = Admin("mailboxStatus", parameters, rows); !why.empty())
        return why;
    if (rows.size() != 1)
        return "doveadm mailboxStatus: " + std::to_string(rows.size()) + " folders named " + folder;
    state.uidValidity = Number(rows[0]["uidvalidity"]);
    state.uidNext = Number(rows[0]["uidnext"]);
    state.messages = Number(rows[0]["messages"]);
    return "";
}
