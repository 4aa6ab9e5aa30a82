#pragma once
// The imap set of real test servers (Dovecot, scripts/servers/sets.py): where it listens,
// its users, and what a test does to a mailbox besides IMAP itself: deliver a message
// (LMTP), read the flags of a folder's messages, kick a user's sessions, delete or make a
// folder and read its UIDVALIDITY and UIDNEXT (Dovecot's doveadm HTTP API). All of it
// goes over loopback TCP, so the Windows build under Wine does it as the native one does.
//
// A test that changes a mailbox takes a user of its own (ScratchUser): tests that run at
// the same time then never see each other's mail, kicks or folders.
//
// Each operation returns "" on success, else what failed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

class ImapServer {
public:
    // The set as the servers' variables describe it; WhyNoServers("IMAP") says whether it runs.
    static ImapServer FromVariables();

    std::string host;
    std::uint16_t port = 0;       // plain text, STARTTLS offered
    std::uint16_t imapsPort = 0;  // implicit TLS
    std::string fingerprint;      // the servers' certificate, SHA-256
    std::filesystem::path ca;     // the test CA that signed it
    std::string user, pass;       // a user whose INBOX holds the set's messages and a folder "Work"
    std::string utf8User, utf8Pass;
    std::filesystem::path maildir;  // user's
    int idleNotifySeconds = 0;    // how often IDLE says "* OK Still here"

    // A user no other test uses, named after purpose, whose mailbox is empty until mail is
    // delivered to it; it logs in with scratchPass.
    std::string ScratchUser(const std::string& purpose) const;
    std::string scratchPass;
    std::filesystem::path MaildirOf(const std::string& name) const;

    // Delivers message (lines ending in CR LF) into folder (INBOX when empty) of user,
    // making the folder when it is missing.
    std::string Deliver(const std::string& name, const std::string& message, const std::string& folder = "") const;
    // The flags of each message of folder by its UID, as IMAP writes them ("\Seen \Flagged",
    // "" for none), without \Recent: that tells of sessions, not of the message.
    std::string Flags(const std::string& name, const std::string& folder, std::map<std::uint32_t, std::string>& flags) const;
    // Ends every session of user ("* BYE Server shutting down.").
    std::string Kick(const std::string& name) const;
    std::string DeleteFolder(const std::string& name, const std::string& folder) const;
    std::string CreateFolder(const std::string& name, const std::string& folder) const;

    struct FolderState {
        std::uint32_t uidValidity = 0;
        std::uint32_t uidNext = 0;
        std::uint32_t messages = 0;
    };
    std::string State(const std::string& name, const std::string& folder, FolderState& state) const;

private:
    // Runs one doveadm command (its name and its JSON parameters); rows gets the answer's
    // objects, each a map of its fields.
    std::string Admin(const std::string& command, const std::string& parameters,
                      std::vector<std::map<std::string, std::string>>& rows) const;

    std::uint16_t m_lmtpPort = 0;
    std::uint16_t m_adminPort = 0;
    std::string m_adminKey;
    std::string m_scratchPrefix;
    std::filesystem::path m_mail;
};
