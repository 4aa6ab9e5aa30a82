// The seen messages' file: what it keeps, and what it makes of a file that is not whole.
#include "check/SeenStore.h"

#include <gtest/gtest.h>

namespace {

// The parts are joined by colons and the name is escaped where needed, so this one reads
// pop.example.org:995:ivan. It stands in the second line of a store's text, and FromText compares
// it with the mailbox it is asked to read for.
const std::string kMailbox = CSeenStore::MailboxName("pop.example.org", 995, "ivan");

// The ids are picked to strain a format that gives each message one line: spaces, a percent sign,
// a line break, great length and bytes outside printable ASCII. The marks differ from id to id, so
// a mark lost or swapped in the round trip shows in the comparison.
CSeenStore Sample()
{
    CSeenStore store;
    store.messages["whqtswO00WBw418f9t5JxYwZ"] = {};
    store.messages["id with spaces, 100% and a\r\nline break"] = {true, false, false};
    store.messages[std::string(100000, 'x')] = {true, true, false};  // kept whole
    // 0x01 lies below the space, 0x7F is the first byte past the printable range, and 0xFF is
    // negative where char is signed.
    store.messages[std::string("\x01\x7F\xFF", 3)] = {false, true, true};
    return store;
}

}  // namespace

TEST(SeenStore, KeepsEveryIdWholeAndEveryMark)
{
    const CSeenStore saved = Sample();
    const std::string text = saved.ToText(kMailbox);
    // A raw CR, 0x7F or 0xFF fails here whether char is signed or not, so bytes like these must
    // have been escaped on writing. The line feed is allowed only because it ends a line.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 0x7F)) << "only printable lines";
    CSeenStore read;
    std::string problem;
    ASSERT_TRUE(read.FromText(text, kMailbox, problem)) << problem;
    EXPECT_EQ(read.messages, saved.messages);

    CSeenStore empty;
    // The store still holds the four messages read above, so finding it empty afterwards shows
    // that FromText replaces the contents and doesn't add to them.
    ASSERT_TRUE(read.FromText(empty.ToText(kMailbox), kMailbox, problem)) << problem;
    EXPECT_TRUE(read.messages.empty()) << "an empty mailbox is a store, not a missing one";
}

// A file cut anywhere (a disk that lost its end) is never taken for a shorter store: it
// would make the messages it lost look new.
TEST(SeenStore, AFileCutAtAnyByteIsRefused)
{
    CSeenStore saved;
    saved.messages["a"] = {true, false, false};
    saved.messages["b%c"] = {};
    const std::string text = saved.ToText(kMailbox);
    // The last cut drops nothing but the final line feed, and even that text must be refused.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        CSeenStore read;
        // A message put in beforehand shows that a refused text also empties the store, so a
        // caller can't go on with stale entries.
        read.messages["left over"] = {};
        std::string problem;
        EXPECT_FALSE(read.FromText(text.substr(0, cut), kMailbox, problem)) << "cut after " << cut;
        EXPECT_FALSE(problem.empty());
        EXPECT_TRUE(read.messages.empty());
    }
}

TEST(SeenStore, RefusesAnotherMailboxsFileAndDamagedLines)
{
    const std::string good = Sample().ToText(kMailbox);
    const struct {
        const char* what;
        std::string text;
        const char* problem;
    } cases[] = {
        {"another mailbox", Sample().ToText(CSeenStore::MailboxName("pop.example.org", 995, "olga")),
         "it belongs to another mailbox"},
        {"not a store at all", "[Setting]\nserver=x\n", "it is not a list of seen messages"},
        {"a state unknown", "quillbox seen messages 1\nmailbox " + kMailbox + "\nx-- a\nend 1\n", "line 3 is damaged"},
        {"a bad escape", "quillbox seen messages 1\nmailbox " + kMailbox + "\ns-- a%G1\nend 1\n", "line 3 is damaged"},
        {"an escape cut short", "quillbox seen messages 1\nmailbox " + kMailbox + "\ns-- a%4\nend 1\n",
         "line 3 is damaged"},
        {"an id twice", "quillbox seen messages 1\nmailbox " + kMailbox + "\ns-- a\nd-- a\nend 2\n",
         "line 4 repeats an id"},
        {"a line too many for its end", "quillbox seen messages 1\nmailbox " + kMailbox + "\ns-- a\nend 2\n",
         "it is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSeenStore read;
        std::string problem;
        EXPECT_FALSE(read.FromText(c.text, kMailbox, problem));
        EXPECT_EQ(problem, c.problem);
    }
    CSeenStore read;
    std::string problem;
    // The undamaged text is accepted for its own mailbox, so the refusal of olga's file comes from
    // the name alone.
    EXPECT_TRUE(read.FromText(good, kMailbox, problem));
}

TEST(SeenStore, AMailboxsFileHasAPlainNameOfItsOwn)
{
    const std::string name = CSeenStore::FileName(kMailbox);
    EXPECT_EQ(name.size(), std::string("seen-0123456789abcdef.txt").size());
    // find_first_not_of takes its argument as a set of characters, not as a pattern: it proves
    // that no slash or other foreign character occurs, but not their order.
    EXPECT_EQ(name.find_first_not_of("seen-0123456789abcdef.txt"), std::string::npos) << name;
    EXPECT_EQ(CSeenStore::FileName(kMailbox), name) << "the same mailbox, the same file";
    EXPECT_NE(CSeenStore::FileName(CSeenStore::MailboxName("pop.example.org", 110, "ivan")), name);
    EXPECT_NE(CSeenStore::FileName(CSeenStore::MailboxName("../../etc", 995, "/passwd")), name);
    EXPECT_EQ(CSeenStore::MailboxName("a b", 1, "c:d"), "a%20b:1:c:d");
}

// The file name is made from this name and the store's second line repeats it, so spelling it
// differently would cut a mailbox off from the store it already has.
TEST(SeenStore, AMailboxIsNamedAsEarlierVersionsNamedIt)
{
    // They held texts in Windows-1251: a user that code page spells keeps its store.
    EXPECT_EQ(CSeenStore::MailboxName("pop.example.org", 110, "иван"), "pop.example.org:110:%E8%E2%E0%ED");
    // One it cannot spell is named in UTF-8, and differs from its look-alike with '?'.
    EXPECT_EQ(CSeenStore::MailboxName("pop.example.org", 110, "zoë"), "pop.example.org:110:zo%C3%AB");
    EXPECT_NE(CSeenStore::MailboxName("pop.example.org", 110, "zoë"),
              CSeenStore::MailboxName("pop.example.org", 110, "zo?"));
}
