#pragma once
// The user's settings as the program holds them. Texts are Windows-1251 bytes and may
// be empty; flags are integers, 0 off and any other value on.
#include <cstdint>
#include <string>

struct MailSettings {
    std::string m_strShedprog;       // "shedprog": program opened when new mail arrives
    std::string m_strServer;         // "server": POP3 host name or dotted IPv4 address
    std::string m_strUser;           // "user"
    std::string m_strPass;           // "pass", stored protected
    std::uint32_t m_nPortPOP = 110;  // "portPOP", held whole
    std::uint32_t m_nTimeout = 60000;  // "timeout": check interval in milliseconds
    std::string m_strServerSmtp;     // "serverSmtp"
    std::uint16_t m_nPortSmtp = 25;  // "portSmtp", the low 16 bits of the stored value
    int m_bForward = 0;              // "forward"
    std::string m_strForwardAddress; // "forward address"
    int m_bPager = 0;                // "pager"
    std::string m_strPagerAddress;   // "pager address"
    std::string m_strPagerId;        // "pagerid": the pager number sent as the subject
    std::string m_strSound;          // "sound": sound file played on new mail
    std::string m_strCommand;        // "command": program opened by a click while mail waits
    std::string m_strLogFile;        // "log-file": the journal's path
    int m_bWriteLog = 1;             // "writelog": journal on or off
    // The connections' security: 0 none (plain text, the default), 1 STARTTLS, 2 SSL/TLS.
    std::uint32_t m_nSecurityPOP = 0;   // "securityPOP"
    std::uint32_t m_nSecuritySmtp = 0;  // "securitySmtp"
    // SHA-256 of the one certificate a server may show (hex, colons allowed); empty: the
    // certificate's chain and name are verified.
    std::string m_strFingerprintPOP;   // "fingerprintPOP"
    std::string m_strFingerprintSmtp;  // "fingerprintSmtp"
    std::string m_strUserSmtp;         // "userSmtp": the SMTP login, none when empty
    std::string m_strPassSmtp;         // "passSmtp", stored protected
};
