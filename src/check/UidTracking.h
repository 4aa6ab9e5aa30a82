#pragma once
// New mail told by the messages' unique ids: a check's listing of them set against what
// the seen store holds from the check before. A message whose id is new has arrived; ids
// no longer listed were deleted elsewhere and are forgotten.
#include <map>
#include <string>
#include <vector>

#include "check/SeenStore.h"
#include "mail/UidListing.h"

// The most messages one check takes for new. More at once look like a mailbox whose ids
// the server has made anew (a rebuilt index): they are recorded as seen, not forwarded.
constexpr int UIDL_NEW_AT_ONCE_LIMIT = 50;

// A message the forwarding pass is to send, and the copies of it already accepted.
struct ForwardItem {
    int number = 0;
    std::string id;
    bool pagerSent = false;
    bool forwardSent = false;
};

struct TrackedCheck {
    enum class Kind {
        Normal,
        FirstCheck,  // no store yet: every message is recorded as seen, none announced
        TooManyNew,  // more new ids than UIDL_NEW_AT_ONCE_LIMIT: recorded as seen
    };
    Kind kind = Kind::Normal;
    CSeenStore next;              // the store after this check, before any forwarding
    std::vector<int> arrived;     // numbers of the messages that arrived, in order
    std::vector<ForwardItem> due; // what the forwarding pass is to send, in number order
    int newIds = 0;               // ids not seen before, arrivals or not
};

// seen: the store's contents, or nullptr when there is none yet. forwarding: new messages
// are due to be forwarded.
TrackedCheck TrackByUids(const CSeenStore* seen, const UidListing& listing, bool forwarding);
