// The settings store and the table it is driven by: keys, kinds, widths and defaults,
// the order of a save, and the protected passwords.
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "fakes/FakeProfile.h"
#include "fakes/FakeSecretProtector.h"
#include "fakes/ScopedVariable.h"
#include "fakes/TempDir.h"
#include "fakes/TestMainDlg.h"
#include "platform/LocalFiles.h"
#if defined(_WIN32)
#include "platform/win32/DpapiSecretProtector.h"
#endif

namespace {

// Both the table's own order and the order in which a save writes its keys are compared with this
// list, so a new row needs its key here at the same position. One test also drops "pass" by its
// index 2, which ties that test to the first three entries.
const std::vector<std::string> ALL_KEYS = {
    "server",  "user",          "pass",    "portPOP", "timeout", "serverSmtp", "portSmtp", "forward",  "forward address",
    "pager",   "pager address", "pagerid", "sound",   "command", "shedprog",   "writelog", "log-file",
    "securityPOP", "securitySmtp", "fingerprintPOP", "fingerprintSmtp", "userSmtp", "passSmtp", "uidl", "notify", "notify senders",
    "language", "signInPOP", "tokenCommandPOP", "clientIdPOP", "clientSecretPOP", "authUrlPOP", "tokenUrlPOP",
    "scopesPOP", "signInSmtp", "tokenCommandSmtp", "clientIdSmtp", "clientSecretSmtp", "authUrlSmtp", "tokenUrlSmtp",
    "scopesSmtp",
};

// Asks the variant which kind of member pointer the row holds. A text may belong to either record,
// so both pointer types are tried; a row that matches neither is treated as a number throughout
// these tests.
bool IsText(const Setting& setting)
{
    return std::holds_alternative<std::string SharedSettings::*>(setting.member) ||
           std::holds_alternative<std::string MailboxSettings::*>(setting.member);
}

// A value of the row's kind unlike its default and unlike every other row's, as the
// member holds it; and the same as the profile stores it.
struct Distinct {
    // Holds either a text or a 32-bit number and has to match the row's kind: std::get in Put
    // throws if the two differ.
    FakeProfile::Value stored;
    void Put(const Setting& setting, MailSettings& s) const
    {
        // The visitor is compiled once for each pointer type in the variant, and the call picks
        // the one the row holds. The same MailSettings object serves for shared and mailbox rows
        // alike.
        std::visit(
            [&](auto member) {
                using Held = std::remove_reference_t<decltype(s.*member)>;
                // The choice has to be made at compile time, since neither assignment would
                // compile for the other kind of member. The cast narrows to the member's own
                // width, which loses nothing for the values DistinctValue gives.
                if constexpr (std::is_same_v<Held, std::string>)
                    s.*member = std::get<std::string>(stored);
                else
                    s.*member = static_cast<Held>(std::get<std::uint32_t>(stored));
            },
            setting.member);
    }
    bool Holds(const Setting& setting, const MailSettings& s) const
    {
        // Puts the expected value into a copy and compares that one member, so both sides have
        // gone through the same narrowing and differences in other members don't matter.
        MailSettings expected = s;
        Put(setting, expected);
        return std::visit([&](auto member) { return s.*member == expected.*member; }, setting.member);
    }
};

// The row's index makes the value unique: row 0 gives "значение server = 0", and row 6,
// "portSmtp", gives 1006. With 41 rows the numbers run from 1000 to 1040, which fits 16 bits and
// misses the defaults such as 25, 110 and 60000. The Cyrillic word makes each text round trip
// cover non-ASCII characters too.
Distinct DistinctValue(std::size_t row)
{
    const Setting& setting = SETTINGS[row];
    if (IsText(setting))
        return {std::string("значение ") + setting.key + " = " + std::to_string(row)};
    return {std::uint32_t(1000 + row)};
}

// The default journal path lives in the user's state folder on Linux: a test keeps it
// in a folder of its own.
class SettingsStoreTest : public ::testing::Test {
protected:
    // Puts the value straight into the fake's map, as if it had been there before the run. It
    // doesn't pass through the store, so it adds nothing to writtenKeys and isn't stopped by
    // failWrites.
    void Store(const std::string& key, FakeProfile::Value value) { profile.values[{"Setting", key}] = value; }
    std::optional<FakeProfile::Value> Stored(const std::string& key) const
    {
        // Looks the key up with find, because operator[] would insert an empty entry and make a
        // missing key look stored.
        const auto found = profile.values.find({"Setting", key});
        return found == profile.values.end() ? std::nullopt : std::optional<FakeProfile::Value>(found->second);
    }
    MailSettings Read() { return store.Read(); }

    // The order of these members matters. The folder must exist before the variable is set to its
    // path, and the variable must be set before a default journal path is worked out. The store
    // comes last because it works on the profile and protector above it, which tests go on
    // changing after it is built.
    TempDir m_state;
    ScopedVariable m_stateHome{"XDG_STATE_HOME", m_state.Path()};  // read on Linux only
    FakeProfile profile;
    FakeSecretProtector secrets;
    CSettingsStore store{profile, secrets, platform::SystemFiles()};
};

}  // namespace

TEST(SettingsTable, EveryRowHasAMemberAndADefaultOfItsKind)
{
    std::set<std::string> keys;
    std::set<std::string> members;
    for (const Setting& setting : SETTINGS) {
        SCOPED_TRACE(setting.key);
        EXPECT_TRUE(keys.insert(setting.key).second) << "the key is in the table twice";
        const bool hasMember = std::visit([](auto member) { return member != nullptr; }, setting.member);
        EXPECT_TRUE(hasMember) << "no member holds it";
        const bool text = IsText(setting);
        // The default is itself a variant, and monostate stands for a row without one. For a text
        // the next check only rules out a number, not every kind but a string, since the default
        // journal path depends on the environment.
        EXPECT_FALSE(std::holds_alternative<std::monostate>(setting.fallback)) << "no default";
        if (text)
            EXPECT_FALSE(std::holds_alternative<std::uint32_t>(setting.fallback)) << "a text with a number as default";
        else
            EXPECT_TRUE(std::holds_alternative<std::uint32_t>(setting.fallback)) << "a number without a number default";
        EXPECT_TRUE(!setting.isProtected || text) << "only a text can be a password";
        // Compares addresses, so the lookup must return the table's own row and not a copy. If a
        // key stood in two rows, one of them would fail here as well.
        EXPECT_EQ(FindSetting(setting.key), &setting);
    }
    EXPECT_EQ(FindSetting("no such key"), nullptr);
    // Every member is a row's: one row more in the table than its keys would show twice.
    std::vector<std::string> inOrder;
    for (const Setting& setting : SETTINGS)
        inOrder.push_back(setting.key);
    // Vectors compare element by element, so a row that has moved fails here just as a missing or
    // extra one does.
    EXPECT_EQ(inOrder, ALL_KEYS);
}

// Each row's member is the scope: a mailbox's own settings are these, and only these are
// in every mailbox's section; the sheet's bounds are in the rows of what it bounds.
TEST(SettingsTable, AMailboxsOwnSettingsAndTheSheetsBoundsAreTheRowsOwn)
{
    std::vector<std::string> own;
    // A map is sorted by key, so the expected ranges below may stand in any order, while the list
    // of a mailbox's own keys has to follow the table.
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> ranges;
    for (const Setting& setting : SETTINGS) {
        if (ScopeOf(setting) == SettingScope::Mailbox)
            own.push_back(setting.key);
        // Rows without bounds stay out of the map, so giving a row new bounds, or dropping them,
        // fails the comparison below until the expected list is changed too.
        if (setting.range)
            ranges[setting.key] = {setting.range->min, setting.range->max};
    }
    EXPECT_EQ(own, (std::vector<std::string>{"server", "user", "pass", "portPOP", "timeout", "securityPOP",
                                             "fingerprintPOP", "uidl", "signInPOP", "tokenCommandPOP", "clientIdPOP",
                                             "clientSecretPOP", "authUrlPOP", "tokenUrlPOP", "scopesPOP"}));
    // "portSmtp" has no bounds here although "portPOP" has. The upper limit for "timeout" is
    // 4294967 whole seconds in milliseconds; one second more would pass 4294967295, the largest
    // 32-bit value.
    EXPECT_EQ(ranges, (std::map<std::string, std::pair<std::uint32_t, std::uint32_t>>{
                          {"portPOP", {1, 65535}},
                          {"timeout", {1000, 4294967000u}},  // 1 s to the longest the 32-bit timer takes
                          {"securityPOP", {0, 2}},
                          {"securitySmtp", {0, 2}},
                          {"language", {0, 2}},
                          {"signInPOP", {0, 4}},  // password, token command, Google, Microsoft 365, another
                          {"signInSmtp", {0, 4}}}));

    // A mailbox's record holds its own settings and none of the others.
    MailboxSettings box;
    // UseMember reports whether the given record has the row's member. With a MailboxSettings
    // alone it must say yes for the 15 mailbox rows and no for the shared ones.
    int held = 0;
    for (const Setting& setting : SETTINGS)
        held += UseMember(setting, box, [](auto&) {}) ? 1 : 0;
    EXPECT_EQ(held, static_cast<int>(own.size()));
}

TEST_F(SettingsStoreTest, AnEmptyProfileGivesTheDefaults)
{
    const MailSettings s = Read();
    EXPECT_EQ(s.m_nPortPOP, 110u);
    EXPECT_EQ(s.m_nTimeout, 60000u);
    EXPECT_EQ(s.m_nPortSmtp, 25u);
    EXPECT_EQ(s.m_bForward, 0);
    EXPECT_EQ(s.m_bPager, 0);
    EXPECT_EQ(s.m_bWriteLog, 1);
    EXPECT_EQ(s.m_nSecurityPOP, 0u);
    EXPECT_EQ(s.m_nSecuritySmtp, 0u);
#if defined(_WIN32)
    EXPECT_EQ(s.m_strLogFile, std::string(std::getenv("LOCALAPPDATA")) + "\\Quillbox\\quillbox.log");
#else
    EXPECT_EQ(s.m_strLogFile, m_state.File("quillbox/quillbox.log"));
#endif
    for (const std::string* text : {&s.m_strServer, &s.m_strUser, &s.m_strPass, &s.m_strServerSmtp,
                                    &s.m_strForwardAddress, &s.m_strPagerAddress, &s.m_strPagerId, &s.m_strSound,
                                    &s.m_strCommand, &s.m_strShedprog, &s.m_strFingerprintPOP, &s.m_strFingerprintSmtp,
                                    &s.m_strUserSmtp, &s.m_strPassSmtp})
        EXPECT_EQ(*text, "");
    EXPECT_TRUE(profile.writtenKeys.empty());  // reading writes nothing
    // Reading an empty profile and asking for the defaults must agree in each row, which also
    // covers the settings not named above, such as the sign-in ones.
    const MailSettings defaults = store.Defaults();
    for (const Setting& setting : SETTINGS)
        EXPECT_TRUE(std::visit([&](auto member) { return defaults.*member == s.*member; }, setting.member))
            << setting.key;
}

TEST_F(SettingsStoreTest, EveryKeyRoundTripsThroughTheProfile)
{
    MailSettings saved = store.Defaults();
    // Every row is overwritten, so none can pass just because its default came back. Some values
    // lie outside the table's bounds, such as 1017 for "securityPOP" with its range of 0 to 2, and
    // must still come back as they are: the store doesn't apply the bounds.
    for (std::size_t row = 0; row < SETTINGS.size(); ++row)
        DistinctValue(row).Put(SETTINGS[row], saved);
    store.Write(saved);
    EXPECT_EQ(profile.batches, 1);
    const MailSettings read = Read();
    for (std::size_t row = 0; row < SETTINGS.size(); ++row) {
        const Setting& setting = SETTINGS[row];
        SCOPED_TRACE(setting.key);
        EXPECT_TRUE(DistinctValue(row).Holds(setting, read));
        const std::optional<FakeProfile::Value> stored = Stored(setting.key);
        ASSERT_TRUE(stored);
        // The stored form of a password isn't known here, so only its being protected is checked;
        // that it opens to the right text was checked through Holds above. Other rows must be
        // stored exactly as given.
        if (setting.isProtected)
            EXPECT_TRUE(secrets.IsProtected(std::get<std::string>(*stored)));
        else
            EXPECT_EQ(*stored, DistinctValue(row).stored);
    }
}

TEST_F(SettingsStoreTest, IntegersKeepTheirWidths)
{
    // Each case gives the number in the profile and what the member then holds. The SMTP port
    // keeps the low 16 bits: 65536 + 25 becomes 25, and 0xFFFFFFFF becomes 65535. The POP port
    // keeps all 32, so 65536 + 110 stays 65646, and a timeout of 0 isn't raised to the sheet's
    // minimum.
    const struct {
        const char* key;
        std::uint32_t stored;
        std::uint32_t held;
    } cases[] = {
        {"portSmtp", 65536 + 25, 25},  {"portSmtp", 0xFFFFFFFF, 65535}, {"portSmtp", 0, 0},
        {"portPOP", 65536 + 110, 65646}, {"portPOP", 0xFFFFFFFF, 0xFFFFFFFF}, {"timeout", 1500, 1500},
        {"timeout", 0, 0},             {"timeout", 0xFFFFFFFF, 0xFFFFFFFF}, {"forward", 2, 2},
        {"pager", 0xFFFFFFFF, 0xFFFFFFFF}, {"writelog", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        Store(c.key, c.stored);
        const MailSettings s = Read();
        // Gives all members back as one 32-bit type so that a single table can check them. The
        // text branch is there only because the visitor must compile for each alternative; the
        // keys above are all numbers.
        const std::uint32_t held = std::visit(
            [&](auto member) -> std::uint32_t {
                if constexpr (std::is_same_v<std::decay_t<decltype(s.*member)>, std::string>)
                    return 0;
                else
                    return static_cast<std::uint32_t>(s.*member);
            },
            FindSetting(c.key)->member);
        EXPECT_EQ(held, c.held);
    }
    Store("forward", std::uint32_t{2});
    EXPECT_NE(Read().m_bForward, 0);  // counts as on
}

TEST_F(SettingsStoreTest, AValueOfTheOtherKindReadsAsMissing)
{
    // Nothing is converted between kinds: the text "995" isn't parsed as a port, and the number 7
    // doesn't become the text "7". Each of the three falls back to its own default, which for the
    // journal is the computed path.
    Store("portPOP", std::string("995"));
    Store("server", std::uint32_t{7});
    Store("log-file", std::uint32_t{1});
    const MailSettings s = Read();
    EXPECT_EQ(s.m_nPortPOP, 110u);
    EXPECT_EQ(s.m_strServer, "");
    EXPECT_EQ(s.m_strLogFile, platform::DefaultJournalPath());
}

TEST_F(SettingsStoreTest, TextsAreTakenAsStored)
{
    const std::string cyrillic = "Почтовый ящик";
    Store("server", std::string("pop.example.org"));
    Store("user", cyrillic);
    // Blanks at the ends, an equals sign and a line break must all survive, so reading may neither
    // trim nor split a text.
    Store("pagerid", std::string("  12 = 34  "));
    Store("command", std::string("c:\\Program Files\\mail.exe\r\n"));
    Store("log-file", std::string(""));
    const MailSettings s = Read();
    EXPECT_EQ(s.m_strServer, "pop.example.org");
    EXPECT_EQ(s.m_strUser, cyrillic);
    EXPECT_EQ(s.m_strPagerId, "  12 = 34  ");
    EXPECT_EQ(s.m_strCommand, "c:\\Program Files\\mail.exe\r\n");
    EXPECT_EQ(s.m_strLogFile, "");  // an empty stored path is a value, not a missing one
}

TEST_F(SettingsStoreTest, SavingWritesAllInOrderEveryTime)
{
    const MailSettings s = store.Defaults();
    store.Write(s);
    EXPECT_EQ(profile.writtenKeys, ALL_KEYS);
    store.Write(s);  // nothing changed: all of them again
    EXPECT_EQ(profile.batches, 2);
    // Stops the test if the count is wrong, because the iterator below is moved 41 places on and
    // would run past the end of a shorter list.
    ASSERT_EQ(profile.writtenKeys.size(), 2 * ALL_KEYS.size());
    EXPECT_EQ(std::vector<std::string>(profile.writtenKeys.begin() + static_cast<std::ptrdiff_t>(ALL_KEYS.size()),
                                       profile.writtenKeys.end()),
              ALL_KEYS);
    for (const std::string& key : ALL_KEYS)
        EXPECT_TRUE(Stored(key)) << key;
}

TEST_F(SettingsStoreTest, SavingStoresTextsAsTextsAndNumbersAsNumbers)
{
    MailSettings s = store.Defaults();
    s.m_strServer = "pop.example.org";
    // Far above the 65535 that the table allows for this row, yet saved as it is: writing doesn't
    // apply the bounds either.
    s.m_nPortPOP = 0xFFFFFFFF;
    s.m_nTimeout = 1500;
    s.m_nPortSmtp = 65535;  // -1 on the sheet
    s.m_bForward = 1;
    s.m_bPager = 0;
    s.m_bWriteLog = 0;
    // Must be stored as an empty text. If the key were left out instead, the next read would take
    // it as missing and give the default path.
    s.m_strLogFile = "";
    store.Write(s);
    EXPECT_EQ(Stored("server"), FakeProfile::Value(std::string("pop.example.org")));
    EXPECT_EQ(Stored("portPOP"), FakeProfile::Value(std::uint32_t{0xFFFFFFFF}));
    EXPECT_EQ(Stored("timeout"), FakeProfile::Value(std::uint32_t{1500}));
    EXPECT_EQ(Stored("portSmtp"), FakeProfile::Value(std::uint32_t{65535}));
    EXPECT_EQ(Stored("forward"), FakeProfile::Value(std::uint32_t{1}));
    EXPECT_EQ(Stored("pager"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("writelog"), FakeProfile::Value(std::uint32_t{0}));
    EXPECT_EQ(Stored("log-file"), FakeProfile::Value(std::string("")));
    EXPECT_EQ(Stored("user"), FakeProfile::Value(std::string("")));
}

TEST_F(SettingsStoreTest, APlainPasswordIsReadAndThenStoredProtected)
{
    // A text without the protector's marker is taken as the password itself, so one typed into the
    // profile by hand works, and the next save replaces it with its protected form.
    Store("pass", std::string("plain secret"));
    MailSettings s = Read();
    EXPECT_EQ(s.m_strPass, "plain secret");

    store.Write(s);
    const std::string stored = std::get<std::string>(*Stored("pass"));
    EXPECT_TRUE(secrets.IsProtected(stored)) << stored;
    EXPECT_EQ(stored.find("plain secret"), std::string::npos);
    EXPECT_EQ(Read().m_strPass, "plain secret");
}

TEST_F(SettingsStoreTest, AProtectedPasswordThatDoesNotOpenReadsAsEmpty)
{
    // The marker alone decides that a text is protected. If the rest doesn't open, the result is
    // empty and never the raw text, which would otherwise be used as the password.
    const std::string unopenable[] = {
        std::string(FakeSecretProtector::kMarker) + "zz",  // altered
        std::string(FakeSecretProtector::kMarker) + "abc",  // cut short
    };
    for (const std::string& stored : unopenable) {
        Store("pass", stored);
        EXPECT_EQ(Read().m_strPass, "") << stored;
    }
    // Protected while the fake still can; after the next line Protect would have nothing to
    // return.
    Store("pass", *secrets.Protect("secret"));
    secrets.available = false;  // another user, or the key locked away
    EXPECT_EQ(Read().m_strPass, "");
}

TEST_F(SettingsStoreTest, AnEmptyPasswordIsStoredEmpty)
{
    // This text opens, so the empty password at the save means that the user cleared it. An empty
    // password is stored as a plain empty text, without a marker.
    Store("pass", *secrets.Protect("old"));
    MailSettings s = Read();
    s.m_strPass = "";
    store.Write(s);
    EXPECT_EQ(Stored("pass"), FakeProfile::Value(std::string("")));
}

TEST_F(SettingsStoreTest, APasswordThatCannotBeProtectedIsNeverStoredInTheClear)
{
    const std::string before = *secrets.Protect("old secret");
    Store("pass", before);
    secrets.available = false;
    MailSettings s = store.Defaults();
    s.m_strPass = "new secret";
    store.Write(s);
    EXPECT_EQ(Stored("pass"), FakeProfile::Value(before));  // the value stored before stays
    std::vector<std::string> others = ALL_KEYS;
    // Takes out "pass", the third key. "passSmtp" stays in the list although protection is
    // unavailable, because it is empty and an empty password needs none.
    others.erase(others.begin() + 2);
    EXPECT_EQ(profile.writtenKeys, others);
    // Searches the whole profile, not just "pass", so the new password can't have ended up under
    // another key or section. Numbers give a null pointer and are passed over.
    for (const auto& [key, value] : profile.values) {
        const std::string* text = std::get_if<std::string>(&value);
        EXPECT_TRUE(!text || text->find("new secret") == std::string::npos) << key.second;
    }
}

TEST_F(SettingsStoreTest, FailedWritesChangeNothing)
{
    Store("server", std::string("old"));
    profile.failWrites = true;
    MailSettings s = store.Defaults();
    s.m_strServer = "new";
    store.Write(s);
    // The keys are recorded even though the fake refuses the writes, which shows that the store
    // goes on through the whole table and doesn't stop at the first failure.
    EXPECT_EQ(profile.writtenKeys, ALL_KEYS);
    EXPECT_EQ(Stored("server"), FakeProfile::Value(std::string("old")));
}

TEST_F(SettingsStoreTest, TheJournalPathIsReadOnItsOwn)
{
    EXPECT_EQ(store.ReadLogFilePath(), platform::DefaultJournalPath());
    Store("log-file", std::string("x.log"));
    // The free function needs no protector, so the path can be had without a store; it must follow
    // the same rule as the method above.
    EXPECT_EQ(ReadLogFilePath(profile, platform::SystemFiles()), "x.log");
}

TEST_F(SettingsStoreTest, SecurityAndSmtpLoginReadBackTheSameWithThePasswordProtected)
{
    MailSettings s = store.Defaults();
    s.m_nSecurityPOP = 2;
    s.m_nSecuritySmtp = 1;
    s.m_strFingerprintPOP = "ee:d0:0d";
    s.m_strFingerprintSmtp = "AB CD";
    s.m_strUserSmtp = "sender@example.org";
    s.m_strPassSmtp = "пароль отправки";
    store.Write(s);
    EXPECT_EQ(Stored("securityPOP"), FakeProfile::Value(std::uint32_t{2}));
    EXPECT_EQ(Stored("securitySmtp"), FakeProfile::Value(std::uint32_t{1}));
    const std::string stored = std::get<std::string>(*Stored("passSmtp"));
    EXPECT_TRUE(secrets.IsProtected(stored)) << stored;
    // Reads the one password without the rest of the settings. With no section given it looks in
    // "Setting", where the save put it.
    EXPECT_EQ(store.ReadSecret(KEY_PASS_SMTP), s.m_strPassSmtp);
}

TEST_F(SettingsStoreTest, AnSmtpPasswordThatCannotBeProtectedIsNeverStoredInTheClear)
{
    Store("passSmtp", std::string("plain by hand"));
    EXPECT_EQ(Read().m_strPassSmtp, "plain by hand");  // read as it stands, like "pass"
    secrets.available = false;
    MailSettings s = store.Defaults();
    s.m_strPassSmtp = "new secret";
    store.Write(s);
    // What stays here is a plain text, not a protected one: when the new password can't be
    // protected, the old value is left as it was, whatever its form.
    EXPECT_EQ(Stored("passSmtp"), FakeProfile::Value(std::string("plain by hand")));
    EXPECT_EQ(std::count(profile.writtenKeys.begin(), profile.writtenKeys.end(), "passSmtp"), 0);
}

// A save in a run whose password did not open: the protected text stays for when its key
// is back, unless the user gave a new password; a password that opens, or one stored
// plain, is cleared by an empty one. The same for both passwords.
TEST_F(SettingsStoreTest, AnEmptyPasswordKeepsAProtectedTextThatDoesNotOpen)
{
    const std::string unopenable = std::string(FakeSecretProtector::kMarker) + "zz";  // another key's, or altered
    const std::string opens = *secrets.Protect("old");
    // One save with a given text already in the profile. An empty stored field means that the key
    // is absent, which is not the same as an empty text.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string saved;     // the password in MailSettings when the sheet is saved
        std::string expected;  // what the profile then holds
        bool written;
    };
    // In the first case the read gives "" because the text doesn't open, and saving that "" must
    // not write the key at all. In the third the text opens, so the same "" is a real change and
    // is written. The second compares whole protected texts, so it relies on the fake giving the
    // same result for "new" each time.
    const Case cases[] = {
        {"not opening, left empty", unopenable, "", unopenable, false},
        {"not opening, a new one typed", unopenable, "new", *secrets.Protect("new"), true},
        {"opening, cleared", opens, "", "", true},
        {"plain, cleared", std::string("by hand"), "", "", true},
        {"missing, empty", std::nullopt, "", "", true},
    };
    for (const char* key : {"pass", "passSmtp"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + ": " + c.what);
            // The cases share one fixture, so the profile and the record of writes are emptied
            // each time; the count below then belongs to this save alone.
            profile.values.clear();
            profile.writtenKeys.clear();
            if (c.stored)
                Store(key, *c.stored);
            MailSettings s = Read();
            (std::string(key) == "pass" ? s.m_strPass : s.m_strPassSmtp) = c.saved;
            store.Write(s);
            EXPECT_EQ(Stored(key), FakeProfile::Value(c.expected));
            EXPECT_EQ(std::count(profile.writtenKeys.begin(), profile.writtenKeys.end(), key), c.written ? 1 : 0);
        }
    }
}

#if defined(_WIN32)
// The same with the user's data protection: a text that another account's (here another
// application's) protection sealed survives a save in a run that cannot open it.
TEST_F(SettingsStoreTest, AnEmptyPasswordKeepsADataProtectionTextThatDoesNotOpen)
{
    // The two protectors differ only in the text they are given, and that is enough for neither to
    // open what the other sealed. Both stores work on the same profile.
    platform::DpapiSecretProtector theirs("Ferrowind\\other");
    platform::DpapiSecretProtector ours("Ferrowind\\quillbox");
    CSettingsStore theirStore(profile, theirs, platform::SystemFiles());
    CSettingsStore ourStore(profile, ours, platform::SystemFiles());
    const std::string sealed = *theirs.Protect("their secret");
    Store("pass", sealed);
    Store("passSmtp", sealed);
    const MailSettings read = ourStore.Read();
    EXPECT_EQ(read.m_strPass, "");
    EXPECT_EQ(read.m_strPassSmtp, "");
    // Saves exactly what was read, with both passwords empty, as happens when the user changes
    // nothing.
    ourStore.Write(read);
    EXPECT_EQ(Stored("pass"), FakeProfile::Value(sealed));
    EXPECT_EQ(Stored("passSmtp"), FakeProfile::Value(sealed));
    // The first protector still opens the text, so it came through the save whole.
    EXPECT_EQ(theirStore.Read().m_strPassSmtp, "their secret");

    // A password typed for one key replaces that key's sealed text only; the other, still empty,
    // keeps its own.
    MailSettings typed = read;
    typed.m_strPass = "typed anew";
    ourStore.Write(typed);
    EXPECT_EQ(ourStore.ReadSecret(KEY_PASS), "typed anew");
    EXPECT_EQ(Stored("passSmtp"), FakeProfile::Value(sealed));
}
#endif

// LoadSettings reads the store and ends at the journal's start-up point.
class LoadSettingsTest : public SettingsStoreTest {
protected:
    // Hides the base fixture's Store on purpose: the dialog reads app.profile, not the fixture's
    // profile, and a value put in the latter would never reach LoadSettings.
    void Store(const std::string& key, FakeProfile::Value value) { app.profile.values[{"Setting", key}] = value; }
    // Built after the base fixture, so the state folder is already redirected when the dialog
    // works out a default journal path.
    TestMainDlg app;
};

TEST_F(LoadSettingsTest, OpensTheJournalFreshWhenItIsOnAndHasAPath)
{
    TempDir dir;
    const std::string path = dir.File("journal.log");
    // Gives the file some content, so that the empty file at the end proves that opening the
    // journal cuts it off and doesn't append.
    WriteFileBytes(path, "left from an earlier run\r\n");
    Store("log-file", path);
    Store("writelog", std::uint32_t{2});  // any value but 0 is on
    Store("server", std::string("pop.example.org"));
    app.dlg.LoadSettings();
    EXPECT_EQ(app.dlg.m_settings.m_strServer, "pop.example.org");
    EXPECT_TRUE(app.dlg.IsJournalOpen());
    // The journal is closed before the file is read, so the check sees its final content.
    app.dlg.CloseJournal();
    EXPECT_EQ(ReadFileBytes(path), "");  // emptied
    EXPECT_TRUE(app.window.messageBoxes.empty());
}

TEST_F(LoadSettingsTest, LeavesTheJournalClosedWhenItIsOffOrHasNoPath)
{
    TempDir dir;
    const std::string path = dir.File("journal.log");
    Store("log-file", path);
    Store("writelog", std::uint32_t{0});
    app.dlg.LoadSettings();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    // Not even an empty file may appear when the journal is off.
    EXPECT_FALSE(FileExists(path));

    // The second half turns the journal on but stores an empty path. That counts as a value, so
    // the default path doesn't take its place and there is nothing to open.
    Store("log-file", std::string(""));
    Store("writelog", std::uint32_t{1});
    app.dlg.LoadSettings();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_TRUE(app.window.messageBoxes.empty());  // no open was tried
}

TEST_F(LoadSettingsTest, AJournalThatCannotBeOpenedIsReportedOnce)
{
    TempDir dir;
    // The folder doesn't exist and isn't created, so the open fails. "writelog" isn't stored, and
    // its default of 1 turns the journal on.
    Store("log-file", dir.File("missing folder/journal.log"));
    app.dlg.LoadSettings();
    EXPECT_FALSE(app.dlg.IsJournalOpen());
    EXPECT_EQ(app.window.messageBoxes.size(), 1u);
}

// A password set on its own (the service's --set-password): stored protected in its
// section alone, read back the same; never written in the clear, and a failed write says so.
TEST_F(SettingsStoreTest, APasswordSetOnItsOwnIsStoredProtectedOrNotAtAll)
{
    // Stays untouched through all the cases and is checked at the end, to show that setting a
    // password leaves its neighbours alone.
    Store("server", std::string("pop.example.org"));
    profile.values[{"Mailbox2", "pass"}] = std::string("plain by hand");
    // The cases run in order on one profile, so the failing ones meet the passwords stored by the
    // earlier ones and must leave them there. In the fourth the protector refuses; in the fifth
    // protection works and the profile refuses the write, and the caller can tell the two apart by
    // the result.
    const struct {
        const char* section;
        const char* key;
        bool available, failWrites;
        CSettingsStore::SecretWritten expected;
    } cases[] = {
        {"Setting", "pass", true, false, CSettingsStore::SecretWritten::Stored},
        {"Mailbox2", "pass", true, false, CSettingsStore::SecretWritten::Stored},
        {"Setting", "passSmtp", true, false, CSettingsStore::SecretWritten::Stored},
        {"Mailbox2", "pass", false, false, CSettingsStore::SecretWritten::NotProtected},
        {"Setting", "pass", true, true, CSettingsStore::SecretWritten::NotWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key);
        // Both switches are set on each pass, so the failure of one case doesn't carry over into
        // the next.
        secrets.available = c.available;
        profile.failWrites = c.failWrites;
        profile.writtenKeys.clear();
        // A copy of the whole profile, so that a failed call is checked against all sections and
        // not only its own key.
        const auto before = profile.values;
        EXPECT_EQ(store.WriteSecret(c.key, c.section, "новый пароль"), c.expected);
        if (c.expected != CSettingsStore::SecretWritten::Stored) {
            EXPECT_EQ(profile.values, before) << "nothing changed";
            continue;
        }
        EXPECT_EQ(profile.writtenKeys, std::vector<std::string>{c.key}) << "the password alone";
        const std::string stored = std::get<std::string>(profile.values[{c.section, c.key}]);
        EXPECT_TRUE(secrets.IsProtected(stored)) << stored;
        EXPECT_EQ(store.ReadSecret(c.key, c.section), "новый пароль");
    }
    EXPECT_EQ(Stored("server"), FakeProfile::Value(std::string("pop.example.org")));
}
