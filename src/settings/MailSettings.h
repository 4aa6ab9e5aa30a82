#pragma once
// The user's settings as the program holds them. Texts are UTF-8 and may be empty; flags
// are integers, 0 off and any other value on. Each member's key, default and storage are
// in SettingsTable.h; a record made here is all zeros and empty texts,
// DefaultMailSettings() gives the defaults.
#include <cstdint>
#include <string>

struct MailSettings {
    std::string m_strShedprog;         // program opened when new mail arrives
    std::string m_strServer;           // POP3 host name or address
    std::string m_strUser;
    std::string m_strPass;             // stored protected
    std::uint32_t m_nPortPOP = 0;
    std::uint32_t m_nTimeout = 0;      // the check interval in milliseconds
    std::string m_strServerSmtp;
    std::uint16_t m_nPortSmtp = 0;
    int m_bForward = 0;                // forward every new message to m_strForwardAddress
    std::string m_strForwardAddress;
    int m_bPager = 0;                  // pass every new message to the pager gateway
    std::string m_strPagerAddress;
    std::string m_strPagerId;          // the pager number sent as the subject
    std::string m_strSound;            // sound file played on new mail
    std::string m_strCommand;          // program opened by a click while mail waits
    std::string m_strLogFile;          // the journal's path
    int m_bWriteLog = 0;               // the journal on or off
    // The connections' security: 0 none (plain text), 1 STARTTLS, 2 SSL/TLS.
    std::uint32_t m_nSecurityPOP = 0;
    std::uint32_t m_nSecuritySmtp = 0;
    // SHA-256 of the one certificate a server may show (hex, colons allowed); empty: the
    // certificate's chain and name are verified.
    std::string m_strFingerprintPOP;
    std::string m_strFingerprintSmtp;
    std::string m_strUserSmtp;         // the SMTP login, none when empty
    std::string m_strPassSmtp;         // stored protected
    // New mail told by the messages' unique ids (UIDL) instead of their count, each new
    // message forwarded once.
    int m_bUidl = 0;
    int m_bNotify = 0;          // a desktop notification on new mail
    int m_bNotifySenders = 0;   // ... naming the senders and subjects (read with TOP n 0)
    // The program's language from its next start: 0 the user's, 1 Russian, 2 English
    // (text/Language.h).
    std::uint32_t m_nLanguage = 0;
};

// A mailbox beyond the first, kept in a profile section of its own. It holds the
// settings of a mailbox (the rows SettingsTable.h marks so, in the members MailSettings
// has for them; its other members are unused: those settings are shared, the first
// mailbox's) and three of its own.
struct MailboxSettings : MailSettings {
    std::string m_strSection;  // where it is stored, "Mailbox2" and on; empty until first saved
    std::string m_strName;     // the user's name for it, shown in the tray and the journal
    int m_bChecked = 0;        // checked at its interval
    int m_bForwarded = 0;      // its new mail goes through the forwarding pass, when that is on
};
