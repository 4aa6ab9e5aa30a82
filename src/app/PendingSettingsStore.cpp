// LoadSettings and SaveSettings until the settings store lands: every key with its
// default, the password unprotected when it is in the protected form and otherwise
// taken as it stands, and the journal opened fresh when it is on. The settings store
// replaces this file (delete it when the real ones arrive).
#include "app/MainDlg.h"

namespace {

// LoadSettings and SaveSettings share this section name; changed, both would look elsewhere and
// values stored earlier would no longer be found.
const char* const kSection = "Setting";

}  // namespace

// Fills the members key by key and touches the journal last, since opening it depends on two of
// them.
void CMainDlg::LoadSettings()
{
    platform::Profile& p = m_services.profile;
    m_strServer = p.GetProfileString(kSection, "server", "");
    m_strUser = p.GetProfileString(kSection, "user", "");
    const std::string pass = p.GetProfileString(kSection, "pass", "");
    // A failed Unprotect gives an empty password. One read as plain text goes through Protect at
    // the next SaveSettings.
    m_strPass = m_services.secrets.IsProtected(pass) ? m_services.secrets.Unprotect(pass).value_or("") : pass;
    m_nPortPOP = p.GetProfileInt(kSection, "portPOP", 110);
    // ShowSettings hands this value unconverted to SetTimer as the interval between timed checks.
    m_nTimeout = p.GetProfileInt(kSection, "timeout", 60000);
    m_strServerSmtp = p.GetProfileString(kSection, "serverSmtp", "");
    // The cast keeps the low 16 bits, so a stored 65561 would become port 25.
    m_nPortSmtp = static_cast<std::uint16_t>(p.GetProfileInt(kSection, "portSmtp", 25));
    m_bForward = static_cast<int>(p.GetProfileInt(kSection, "forward", 0));
    m_strForwardAddress = p.GetProfileString(kSection, "forward address", "");
    m_bPager = static_cast<int>(p.GetProfileInt(kSection, "pager", 0));
    m_strPagerAddress = p.GetProfileString(kSection, "pager address", "");
    m_strPagerId = p.GetProfileString(kSection, "pagerid", "");
    m_strSound = p.GetProfileString(kSection, "sound", "");
    m_strCommand = p.GetProfileString(kSection, "command", "");
    m_strShedprog = p.GetProfileString(kSection, "shedprog", "");
    m_bWriteLog = static_cast<int>(p.GetProfileInt(kSection, "writelog", 1));
    m_strLogFile = p.GetProfileString(kSection, "log-file", platform::DefaultJournalPath());
    // OpenJournal takes its path from m_strLogFile, so this must follow the reads above. Its
    // result can be dropped: on failure it has already called ReportJournalFailure, and loading
    // ends here either way. An empty path leaves the journal unopened without a message.
    if (m_bWriteLog != 0 && !m_strLogFile.empty())
        OpenJournal(platform::JournalMode::Fresh);
}

// Writes the keys LoadSettings reads; a key renamed in one alone would come back as its default.
// Only the profile changes here: a new journal path or switch does not open or close the journal.
void CMainDlg::SaveSettings()
{
    platform::Profile& p = m_services.profile;
    p.WriteString(kSection, "server", m_strServer);
    p.WriteString(kSection, "user", m_strUser);
    // An empty password is stored as empty without calling Protect. If Protect fails, an empty
    // string is stored too, not the plain text.
    p.WriteString(kSection, "pass", m_strPass.empty() ? "" : m_services.secrets.Protect(m_strPass).value_or(""));
    p.WriteInt(kSection, "portPOP", m_nPortPOP);
    p.WriteInt(kSection, "timeout", m_nTimeout);
    p.WriteString(kSection, "serverSmtp", m_strServerSmtp);
    p.WriteInt(kSection, "portSmtp", m_nPortSmtp);
    p.WriteInt(kSection, "forward", static_cast<std::uint32_t>(m_bForward));
    p.WriteString(kSection, "forward address", m_strForwardAddress);
    p.WriteInt(kSection, "pager", static_cast<std::uint32_t>(m_bPager));
    p.WriteString(kSection, "pager address", m_strPagerAddress);
    p.WriteString(kSection, "pagerid", m_strPagerId);
    p.WriteString(kSection, "sound", m_strSound);
    p.WriteString(kSection, "command", m_strCommand);
    p.WriteString(kSection, "shedprog", m_strShedprog);
    p.WriteInt(kSection, "writelog", static_cast<std::uint32_t>(m_bWriteLog));
    p.WriteString(kSection, "log-file", m_strLogFile);
}
