// New mail by unique ids: the UIDL listing read as the server's untrusted word, and a
// check's listing set against the messages seen before.
#include "check/UidTracking.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using Ids = std::map<int, std::string>;

// In the lists given here a SeenMessage reads as due, pagerSent, forwardSent, and {} is a message
// with nothing left to send. Should an id be given twice, the later entry wins.
CSeenStore Seen(const std::vector<std::pair<std::string, SeenMessage>>& messages)
{
    CSeenStore store;
    for (const auto& [id, message] : messages)
        store.messages[id] = message;
    return store;
}

// The ids go in directly, with no problems noted, so the tracking tests do not depend on
// ParseUidListing.
UidListing Listing(const Ids& ids)
{
    UidListing listing;
    listing.ids = ids;
    return listing;
}

std::vector<int> Numbers(const std::vector<ForwardItem>& items)
{
    std::vector<int> numbers;
    for (const ForwardItem& item : items)
        numbers.push_back(item.number);
    return numbers;
}

}  // namespace

TEST(UidListing, TakesTheWellFormedLinesAndSaysWhatIsWrongOnce)
{
    // The count is the number of messages in the mailbox and bounds the valid numbers. Problems
    // are counted by kind, not by line: in "lines of no form" four lines are dropped for one
    // problem, while "3  " is kept, since everything after the first space is the id, here a
    // single space. The last row mixes four faults but expects three problems, so two of the kinds
    // share one.
    const struct {
        const char* what;
        Lines lines;
        int count;
        Ids ids;
        std::size_t problems;
    } cases[] = {
        {"a listing as RFC 1939 shows it", {"1 whqtswO00WBw418f9t5JxYwZ", "2 QhdPYR:00WBw1Ph7x7"}, 2,
         {{1, "whqtswO00WBw418f9t5JxYwZ"}, {2, "QhdPYR:00WBw1Ph7x7"}}, 0},
        {"an empty mailbox", {}, 0, {}, 0},
        {"an id with a space in it stays whole", {"1 a b"}, 1, {{1, "a b"}}, 0},
        {"lines of no form", {"1", "x y", "", " 2 b", "2 b", "3  "}, 3, {{2, "b"}, {3, " "}}, 1},
        {"numbers beyond the count", {"0 a", "1 b", "4 c", "-1 d", "99999999999 e"}, 3, {{1, "b"}}, 1},
        {"a number twice: both are left out", {"1 a", "2 b", "1 c"}, 2, {{2, "b"}}, 1},
        {"an id twice: both are left out", {"1 a", "2 a", "3 c"}, 3, {{3, "c"}}, 1},
        {"an id three times", {"1 a", "2 a", "3 a", "4 d"}, 4, {{4, "d"}}, 1},
        {"every kind of fault at once", {"x", "1 a", "1 b", "2 c", "3 c", "9 z"}, 3, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UidListing listing = ParseUidListing(c.lines, c.count);
        EXPECT_EQ(listing.ids, c.ids);
        EXPECT_EQ(listing.problems.size(), c.problems);
    }
}

TEST(UidTracking, NewIdsAreTheArrivalsAndGoneOnesAreForgotten)
{
    // All three are settled messages, so a row can differ from this list only by ids that came or
    // went.
    const CSeenStore seen = Seen({{"a", {}}, {"b", {}}, {"c", {}}});
    const struct {
        const char* what;
        Ids now;
        std::vector<int> arrived;
    } cases[] = {
        {"nothing changed", {{1, "a"}, {2, "b"}, {3, "c"}}, {}},
        {"two deleted elsewhere: no news", {{1, "b"}}, {}},
        {"one deleted and one arrived, the count the same", {{1, "a"}, {2, "c"}, {3, "d"}}, {3}},
        {"every message deleted", {}, {}},
        {"new ones among the old", {{1, "x"}, {2, "a"}, {3, "y"}}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Arrivals are given as message numbers of the current listing. In the third row the count
        // stays at three, but b is gone and d is unknown, so number 3 is the arrival.
        const TrackedCheck check = TrackByUids(&seen, Listing(c.now), false);
        EXPECT_EQ(check.kind, TrackedCheck::Kind::Normal);
        EXPECT_EQ(check.arrived, c.arrived);
        // The next store is built from the listing alone: with only b listed, a and c drop out of
        // it, and b keeps its place.
        EXPECT_EQ(check.next.messages.size(), c.now.size()) << "only what is on the server is kept";
        for (const auto& [number, id] : c.now)
            EXPECT_EQ(check.next.messages.count(id), 1u) << id;
        EXPECT_TRUE(check.due.empty()) << "forwarding is off";
    }
}

TEST(UidTracking, TheFirstCheckAndAMailboxWithNewIdsForEveryMessageAnnounceNothing)
{
    // One id more than the limit, none of them in the store, so the whole listing looks new.
    Ids many;
    for (int n = 1; n <= UIDL_NEW_AT_ONCE_LIMIT + 1; ++n)
        many[n] = "rebuilt-" + std::to_string(n);
    const CSeenStore seen = Seen({{"a", {}}, {"b", {true, false, false}}});

    // A null store means that no check was recorded before. It differs from an empty store,
    // against which every listed message would be an arrival.
    const TrackedCheck first = TrackByUids(nullptr, Listing({{1, "a"}, {2, "b"}}), true);
    EXPECT_EQ(first.kind, TrackedCheck::Kind::FirstCheck);
    EXPECT_TRUE(first.arrived.empty());
    EXPECT_TRUE(first.due.empty()) << "what was there before is not forwarded";
    EXPECT_EQ(first.next.messages.size(), 2u);

    const TrackedCheck rebuilt = TrackByUids(&seen, Listing(many), true);
    EXPECT_EQ(rebuilt.kind, TrackedCheck::Kind::TooManyNew);
    // The number of new ids is reported even though arrived stays empty, so the caller can still
    // say how many there were.
    EXPECT_EQ(rebuilt.newIds, UIDL_NEW_AT_ONCE_LIMIT + 1);
    EXPECT_TRUE(rebuilt.arrived.empty());
    // b was waiting to be sent, but its id is no longer listed, so there is nothing left to send
    // it from.
    EXPECT_TRUE(rebuilt.due.empty());
    // All the new ids are recorded as seen; otherwise the next check would find too many new ones
    // again.
    EXPECT_EQ(rebuilt.next.messages.size(), many.size());

    // Erasing one leaves exactly UIDL_NEW_AT_ONCE_LIMIT new ids, which shows that the limit itself
    // still counts as normal and only a larger number is held back.
    many.erase(1);  // at the limit: mail like any other
    const TrackedCheck atLimit = TrackByUids(&seen, Listing(many), true);
    EXPECT_EQ(atLimit.kind, TrackedCheck::Kind::Normal);
    EXPECT_EQ(atLimit.arrived.size(), static_cast<std::size_t>(UIDL_NEW_AT_ONCE_LIMIT));
    EXPECT_EQ(atLimit.due.size(), static_cast<std::size_t>(UIDL_NEW_AT_ONCE_LIMIT));
}

TEST(UidTracking, WhatIsDueCarriesTheCopiesAlreadyAccepted)
{
    // b arrived while forwarding was on and its pager copy went out; d is settled.
    const CSeenStore seen = Seen({{"b", {true, true, false}}, {"d", {false, true, true}}});
    // b is known but still due, c is new, d is known and settled. So only number 2 is announced,
    // while numbers 1 and 2 are to be sent.
    const TrackedCheck check = TrackByUids(&seen, Listing({{1, "b"}, {2, "c"}, {3, "d"}}), true);
    EXPECT_EQ(check.arrived, std::vector<int>{2});
    // This has to be an assertion that stops the test, since the lines below index both items.
    ASSERT_EQ(Numbers(check.due), (std::vector<int>{1, 2}));
    // The flags travel with the item so that only the forward copy of b is sent now and the pager
    // copy does not go out twice.
    EXPECT_TRUE(check.due[0].pagerSent);
    EXPECT_FALSE(check.due[0].forwardSent);
    EXPECT_EQ(check.due[1].id, "c");
    EXPECT_FALSE(check.due[1].pagerSent);

    // Forwarding off: a new message is only seen, and stays so once forwarding is on.
    const TrackedCheck off = TrackByUids(&seen, Listing({{1, "e"}}), false);
    EXPECT_EQ(off.arrived, std::vector<int>{1});
    EXPECT_TRUE(off.due.empty());
    // The store left by the check without forwarding is the input here: e is in it and not marked
    // due, so switching forwarding on does not send older mail.
    const TrackedCheck later = TrackByUids(&off.next, Listing({{1, "e"}}), true);
    EXPECT_TRUE(later.due.empty());
}
