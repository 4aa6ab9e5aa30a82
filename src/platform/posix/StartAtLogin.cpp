/*
 * Starts the program at login through an XDG autostart desktop entry, which it reads, writes or
 * removes. The state lives in the files alone: the user's folder is looked at before the system
 * ones, and the first entry found decides. Turning on writes the user's entry; turning off deletes
 * it, or leaves a hidden one there when a system folder has an entry too. The object
 * SystemStartAtLogin hands out keeps nothing between calls and takes the folders and the program's
 * path afresh for each.
 */
#include "platform/StartAtLogin.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/AutostartEntry.h"
#include "platform/posix/PrivateFiles.h"
#include "platform/posix/ProgramFiles.h"
#include "platform/posix/UserFolders.h"

namespace platform {

namespace {

// The name is the same in every folder, which is what lets the user's entry stand in for a system
// one.
const char kFileName[] = "quillbox.desktop";
const std::size_t kEntryLimit = 64 * 1024;

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // A carriage return goes from the end only, so lines ending in CRLF compare equal to plain
    // ones.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A desktop entry that the desktop would start: its main group neither hides it nor
// turns its autostart off.
bool EntryStarts(const std::string& text)
{
    bool mainGroup = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        if (!line.empty() && line[0] == '[') {
            // Any other group header ends the main group, so a Hidden=true under a later group
            // does not count.
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!mainGroup || equals == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Trimmed(line.substr(equals + 1));
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

bool IsValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the sequence: 0xD0 shifted right by 5 is 6, so two
        // bytes. A stray continuation byte gets 0 and is refused.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked against the end before the loop below reads the continuation
        // bytes. 0xC0 and 0xC1 could only begin overlong forms of ASCII.
        if (length == 0 || i + length > text.size() || (length == 2 && c < 0xC2))
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The exec text goes in as it is, so it must already be quoted and escaped by ExecArgumentOf.
std::string DesktopEntryFor(const std::string& exec, bool hidden)
{
    // The names and comment of the program's own desktop entry.
    std::string text = "[Desktop Entry]\nType=Application\nName=Quillbox\n"
                       "Comment=Watches your POP3 mailboxes from the tray and tells of new mail\n"
                       "Comment[ru]=Следит за почтовыми ящиками POP3 из области уведомлений и сообщает о новой "
                       "почте\n";  // UTF-8, as the file
    text += "Exec=" + exec + "\nIcon=quillbox\nTerminal=false\nStartupNotify=false\n";
    text += hidden ? "Hidden=true\n" : "X-GNOME-Autostart-enabled=true\n";
    return text;
}

class AutostartEntry final : public StartAtLogin {
public:
    AutostartEntry(AutostartFolders folders, std::string program)
        : m_folders(std::move(folders)), m_program(std::move(program))
    {
    }

    bool IsEnabled() override
    {
        // The first folder that holds the entry decides, the user's first.
        std::vector<std::string> folders{m_folders.user};
        folders.insert(folders.end(), m_folders.system.begin(), m_folders.system.end());
        for (const std::string& folder : folders) {
            std::string text;
            FileFailure failure;
            // The continue moves on to the next folder, so only a missing file passes the question
            // on. A user's entry with Hidden=true answers false even if a system entry would start
            // the program.
            switch (ReadSmallFile(folder + "/" + kFileName, kEntryLimit, text, failure)) {
            case SmallFile::Missing: continue;
            case SmallFile::Read: return EntryStarts(text);
            default: return false;  // what the desktop cannot read it does not start
            }
        }
        return false;
    }

    bool SetEnabled(bool enable, std::string& failure) override
    {
        const std::string path = m_folders.user + "/" + kFileName;
        FileFailure why;
        if (!enable && !SystemEntryExists()) {
            // An entry already gone counts as removed, so turning off twice succeeds.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                failure = "cannot remove " + path + ": " + std::strerror(errno);
                return false;
            }
            return true;
        }
        // Turned off over an entry of the system: the user's own entry hides it.
        std::string exec;
        if (!ExecArgumentOf(m_program, exec)) {
            failure = "the program's path cannot be written in a desktop entry: " + m_program;
            return false;
        }
        if (!MakePrivateFolders(m_folders.user, why) ||
            !ReplaceFileAtomically(path, DesktopEntryFor(exec, !enable), why)) {
            failure = why;
            return false;
        }
        return true;
    }

private:
    bool SystemEntryExists() const
    {
        // Only existence counts here, not content: a system entry that is itself hidden still
        // makes SetEnabled write a user's entry when turning off.
        for (const std::string& folder : m_folders.system)
            if (::access((folder + "/" + kFileName).c_str(), F_OK) == 0)
                return true;
        return false;
    }

    AutostartFolders m_folders;
    std::string m_program;
};

// The running program's own path, asked again each time: the environment may change.
class SystemAutostartEntry final : public StartAtLogin {
public:
    bool IsEnabled() override { return Current()->IsEnabled(); }
    bool SetEnabled(bool enable, std::string& failure) override { return Current()->SetEnabled(enable, failure); }

private:
    // The returned object is a temporary that lives until the end of the calling expression, long
    // enough for the one call made on it.
    static std::unique_ptr<StartAtLogin> Current()
    {
        return CreateAutostartEntry(UserAutostartFolders(), RunningProgram());
    }
};

}  // namespace

bool ExecArgumentOf(const std::string& path, std::string& argument)
{
    if (path.empty() || !IsValidUtf8(path))
        return false;
    // Inside double quotes '"', '`', '$' and '\' take a backslash; then the string
    // value's own escape doubles every backslash; '%' is written "%%".
    std::string quoted = "\"";
    for (const char c : path) {
        // A newline in the path would end the Exec line early and let the rest be read as further
        // keys.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // The argument is touched only from here on, so a refused path leaves it as it was. In the
    // second pass the path a$b, by now "a\$b" in quotes, becomes "a\\$b"; a backslash in the path
    // ends up as four.
    argument.clear();
    for (const char c : quoted)
        argument += c == '\\' ? std::string("\\\\") : c == '%' ? std::string("%%") : std::string(1, c);
    return true;
}

AutostartFolders UserAutostartFolders()
{
    AutostartFolders folders;
    folders.user = UserConfigFolder() + "/autostart";
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/etc/xdg";
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string folder = list.substr(at, end - at);
        // Empty and relative elements are skipped: "/etc/xdg:conf:" yields just
        // /etc/xdg/autostart. The order of the list is kept, since IsEnabled stops at the first
        // entry it finds.
        if (!folder.empty() && folder[0] == '/')
            folders.system.push_back(folder + "/autostart");
        at = end + 1;
    }
    return folders;
}

std::unique_ptr<StartAtLogin> CreateAutostartEntry(AutostartFolders folders, std::string program)
{
    return std::make_unique<AutostartEntry>(std::move(folders), std::move(program));
}

StartAtLogin& SystemStartAtLogin()
{
    static SystemAutostartEntry entry;
    return entry;
}

}  // namespace platform
