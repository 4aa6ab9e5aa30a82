#pragma once
// The user's settings as the program holds them, in two kinds: the program's shared
// settings (forwarding and its SMTP server, the sound, the programs, the journal, the
// notifications, the language), and each mailbox's own (its server, login, interval,
// encryption and tracking, and where it is kept). SettingsTable.h stores each member under
// its key; the struct a member belongs to is its scope. Texts are UTF-8 and may be empty;
// flags are integers, 0 off and any other value on. A record made here holds
// zeros and empty texts, but for a mailbox checked and forwarded; the store gives the
// defaults (CSettingsStore::Defaults).
#include <cstdint>
#include <string>

// The profile section of the shared settings and the first mailbox's.
constexpr char PROFILE_SECTION[] = "Setting";

// How a mailbox or the forwarding SMTP server signs in: with the password, as always, or
// with an OAuth2 access token from a command the user names, or from the program's own
// sign-in with a provider (SettingsSignIn.h reads these together).
constexpr std::uint32_t SIGN_IN_PASSWORD = 0;
constexpr std::uint32_t SIGN_IN_TOKEN_COMMAND = 1;
constexpr std::uint32_t SIGN_IN_GOOGLE = 2;
constexpr std::uint32_t SIGN_IN_MICROSOFT = 3;
constexpr std::uint32_t SIGN_IN_PROVIDER = 4;  // another provider, by its endpoints

// A further mailbox's choice of how it answers its new mail: as the shared settings say,
// its own way (its own file or program; notifications on), or not at all.
constexpr std::uint32_t AS_FOR_ALL_MAILBOXES = 0;
constexpr std::uint32_t OWN_CHOICE = 1;
constexpr std::uint32_t NO_CHOICE = 2;
constexpr std::uint32_t OWN_CHOICES = 3;  // the number of them

struct SharedSettings {
    std::string m_strShedprog;         // program opened when new mail arrives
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
    std::uint32_t m_nSecuritySmtp = 0;  // 0 none (plain text), 1 STARTTLS, 2 SSL/TLS
    // SHA-256 of the one certificate the server may show (hex, colons allowed); empty: the
    // certificate's chain and name are verified.
    std::string m_strFingerprintSmtp;
    std::string m_strUserSmtp;         // the SMTP login, none when empty
    std::string m_strPassSmtp;         // stored protected
    // The SMTP login's way of signing in (SIGN_IN_...), and what an OAuth2 one needs: the
    // token command, or the provider's client id and secret (stored protected), and for
    // another provider its endpoints and scopes.
    std::uint32_t m_nSignInSmtp = 0;
    std::string m_strTokenCommandSmtp;
    std::string m_strClientIdSmtp;
    std::string m_strClientSecretSmtp;
    std::string m_strAuthUrlSmtp;
    std::string m_strTokenUrlSmtp;
    std::string m_strScopesSmtp;
    int m_bNotify = 0;          // a desktop notification on new mail
    int m_bNotifySenders = 0;   // ... naming the senders and subjects (read with TOP n 0)
    // The program's language from its next start: 0 the user's, 1 Russian, 2 English
    // (text/Language.h).
    std::uint32_t m_nLanguage = 0;
};

struct MailboxSettings {
    std::string m_strServer;           // POP3 host name or address
    std::string m_strUser;
    std::string m_strPass;             // stored protected
    std::uint32_t m_nPortPOP = 0;
    std::uint32_t m_nTimeout = 0;      // the check interval in milliseconds
    std::uint32_t m_nSecurityPOP = 0;  // as m_nSecuritySmtp, with STLS for STARTTLS
    std::string m_strFingerprintPOP;   // as m_strFingerprintSmtp
    // New mail told by the messages' unique ids (UIDL) instead of their count, each new
    // message forwarded once.
    int m_bUidl = 0;
    // The login's way of signing in, as the SMTP login's above.
    std::uint32_t m_nSignInPOP = 0;
    std::string m_strTokenCommandPOP;
    std::string m_strClientIdPOP;
    std::string m_strClientSecretPOP;
    std::string m_strAuthUrlPOP;
    std::string m_strTokenUrlPOP;
    std::string m_strScopesPOP;

    // Where it is kept and how it is watched: no keys of section "Setting" itself.
    std::string m_strSection;  // PROFILE_SECTION, or "Mailbox2" and on; empty until first saved
    std::string m_strName;     // the user's name for it, shown in the tray and the journal
    int m_bChecked = 1;        // checked at its interval
    int m_bForwarded = 1;      // its new mail goes through the forwarding pass, when that is on

    // A further mailbox's own sound, program and notifications of new mail, each as for
    // all mailboxes (the shared settings) unless its choice says otherwise. The first
    // mailbox has the shared ones.
    std::uint32_t m_nOwnSound = AS_FOR_ALL_MAILBOXES;     // OWN_CHOICE: m_strOwnSound
    std::string m_strOwnSound;
    std::uint32_t m_nOwnShedprog = AS_FOR_ALL_MAILBOXES;  // OWN_CHOICE: m_strOwnShedprog
    std::string m_strOwnShedprog;
    std::uint32_t m_nOwnNotify = AS_FOR_ALL_MAILBOXES;    // OWN_CHOICE: on, NO_CHOICE: off
};

// What section "Setting" holds: the shared settings with the first mailbox's own. It is
// also the one record a check of any mailbox runs with (SettingsOfMailbox).
struct MailSettings : SharedSettings, MailboxSettings {
    MailSettings() { m_strSection = PROFILE_SECTION; }
};
