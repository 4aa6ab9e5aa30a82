// The pages bind each control once, through the key of the setting it shows: every key
// is a row of the table whose member the binding uses, a setting's bounds are its row's,
// and the mailbox dialog's page binds a mailbox's own settings only.
#include <gtest/gtest.h>

#include <set>

#include "fakes/FakeWindowHost.h"
#include "settings/AddoptPage.h"
#include "settings/ConncfgPage.h"
#include "settings/SendcfgPage.h"
#include "settings/SettingBinding.h"
#include "settings/SettingsTable.h"

namespace {

// Records each binding: its control, and the table row of its key (nullptr: none).
class RecordingBinding final : public CSettingBinding {
public:
    struct Bound {
        int id;
        std::string key;  // empty: a control that shows no setting
        const Setting* row;
        bool sameMember;  // the row's member is the one the binding uses
    };

    void Text(int id, Key<std::string> key, std::string&) override { Add(id, key); }
    void Check(int id, Key<int> key, int&) override { Add(id, key); }
    void Number(int id, Key<std::uint32_t> key, std::uint32_t&) override { Add(id, key); }
    void Seconds(int id, Key<std::uint32_t> key, std::uint32_t&) override { Add(id, key); }
    void SignedPort(int id, Key<std::uint16_t> key, std::int16_t&) override { Add(id, key); }
    void Choice(int id, Key<std::uint32_t> key, std::uint32_t&) override { Add(id, key); }
    void Check(int id, int&) override { bound.push_back({id, "", nullptr, false}); }

    std::vector<Bound> bound;

private:
    template <typename Value>
    void Add(int id, const Key<Value>& key)
    {
        const Setting* row = FindSetting(key.name);
        bool same = false;
        if (row != nullptr)
            std::visit(
                [&](auto member) {
                    if constexpr (std::is_convertible_v<decltype(member), Value MailSettings::*>)
                        same = static_cast<Value MailSettings::*>(member) == key.member;
                },
                row->member);
        bound.push_back({id, key.name, row, same});
    }
};

template <typename Page>
RecordingBinding Bindings()
{
    Page page;
    RecordingBinding b;
    page.Bind(b);
    return b;
}

}  // namespace

TEST(SettingBinding, EveryPageBindsEachControlOnceToARowOfTheTable)
{
    std::set<std::string> keys;
    for (const RecordingBinding& b : {Bindings<CConncfgPage>(), Bindings<CSendcfgPage>(), Bindings<CAddoptPage>()}) {
        std::set<int> ids;
        for (const RecordingBinding::Bound& bound : b.bound) {
            SCOPED_TRACE(bound.id);
            EXPECT_TRUE(ids.insert(bound.id).second) << "a control bound twice";
            if (bound.key.empty())
                continue;
            ASSERT_NE(bound.row, nullptr) << "the key " << bound.key << " is no row of the table";
            EXPECT_TRUE(bound.sameMember) << bound.key << " bound to another member than its row's";
            EXPECT_TRUE(keys.insert(bound.key).second) << bound.key << " shown twice";
        }
    }
    EXPECT_EQ(keys.size(), SETTINGS.size()) << "a setting no page shows";
}

TEST(SettingBinding, TheMailboxDialogsPageBindsAMailboxsOwnSettingsOnly)
{
    for (const RecordingBinding::Bound& bound : Bindings<CConncfgPage>().bound) {
        ASSERT_NE(bound.row, nullptr);
        EXPECT_EQ(ScopeOf(*bound.row), SettingScope::Mailbox) << bound.key;
    }
}

// The page's refusals are its rows' bounds: the interval in whole seconds of its row's
// milliseconds, the port as its row has it.
TEST(SettingBinding, AnEditRefusesWhatItsRowDoesNotTake)
{
    struct Case {
        int id;
        const char* refused;
        const char* taken;
        std::uint32_t min, max;  // as the message gives them
    } cases[] = {{IDC_INTERVAL, "0", "1", 1, 4294967}, {IDC_INTERVAL, "4294968", "4294967", 1, 4294967},
                 {IDC_POP_PORT, "65536", "65535", 1, 65535}, {IDC_POP_PORT, "0", "1", 1, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        CConncfgPage page;
        FakeWindowHost window;
        page.Attach(window);
        page.m_nInterval = 60;
        page.m_nPopPort = 110;
        page.UpdateData(false);
        window.items[c.id].text = c.refused;
        EXPECT_FALSE(page.UpdateData(true));
        ASSERT_EQ(window.messageBoxes.size(), 1u);
        EXPECT_EQ(window.messageBoxes[0].text, ui::IntegerRangeMessage(c.min, c.max));
        EXPECT_EQ(window.focusedItem, c.id);
        window.items[c.id].text = c.taken;
        EXPECT_TRUE(page.UpdateData(true));
    }
}
