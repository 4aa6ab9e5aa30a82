#pragma once
// What the program knows of one mailbox's messages by their unique ids (UIDL): the ids on
// the server at the last check and, for each message that arrived while forwarding was
// on, which of its copies the SMTP server has accepted. It is kept in a file of the
// user's state folder, one per mailbox, replaced whole at each change.
//
// The file is text: a first line naming the format, a line naming the mailbox, one line
// per message ("<state> <id>", the id with every byte outside '!'..'~' and every '%'
// written as %XX), and a last line "end <number of messages>". state is three letters:
// 'd' while the message is due to be forwarded ('s' once it is settled), then 'p' when
// its pager copy was accepted, 'f' when its forwarded copy was ('-' otherwise).
#include <cstdint>
#include <map>
#include <string>

struct SeenMessage {
    bool due = false;          // arrived while forwarding was on, not yet forwarded whole
    bool pagerSent = false;    // the pager copy was accepted
    bool forwardSent = false;  // the forwarded copy was accepted
    bool operator==(const SeenMessage& other) const
    {
        return due == other.due && pagerSent == other.pagerSent && forwardSent == other.forwardSent;
    }
};

class CSeenStore {
public:
    // The largest file that is read as a store.
    static constexpr std::size_t MAX_FILE_SIZE = std::size_t{128} * 1024 * 1024;

    // The mailbox's name inside its file, and the file's name: a plain file name from a
    // hash of server, port, user and the folder inside the account (none for POP3), so no
    // setting ever becomes part of a path.
    static std::string MailboxName(const std::string& server, std::uint32_t port, const std::string& user,
                                   const std::string& folder = {});
    static std::string FileName(const std::string& mailbox);

    std::string ToText(const std::string& mailbox) const;
    // The store in text, which must name mailbox. False, with why in problem, for a text
    // that is not whole or not this mailbox's: the store is then left empty.
    bool FromText(const std::string& text, const std::string& mailbox, std::string& problem);

    std::map<std::string, SeenMessage> messages;  // by unique id
};
