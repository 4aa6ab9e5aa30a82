/*
 * Sorts a listing into known and new ids, building the next store from listed ids only, then
 * collects what is due.
 */
#include "check/UidTracking.h"

TrackedCheck TrackByUids(const CSeenStore* seen, const UidListing& listing, bool forwarding)
{
    TrackedCheck check;
    for (const auto& [number, id] : listing.ids) {
        if (seen != nullptr) {
            const auto known = seen->messages.find(id);
            if (known != seen->messages.end()) {
                check.next.messages[id] = known->second;
                continue;
            }
        }
        ++check.newIds;
        check.arrived.push_back(number);
        SeenMessage fresh;
        fresh.due = forwarding;
        check.next.messages[id] = fresh;
    }
    // Exactly 50 new ids still pass as normal; 51 do not.
    if (seen == nullptr || check.newIds > UIDL_NEW_AT_ONCE_LIMIT) {
        check.kind = seen == nullptr ? TrackedCheck::Kind::FirstCheck : TrackedCheck::Kind::TooManyNew;
        // Must run before arrived is cleared, as it walks that list. newIds keeps its count.
        for (const int number : check.arrived)
            check.next.messages[listing.ids.at(number)].due = false;
        check.arrived.clear();
    }
    // Goes over known messages too, so a forwarding left unfinished by an earlier check is taken
    // up again.
    for (const auto& [number, id] : listing.ids) {
        const SeenMessage& message = check.next.messages[id];
        if (message.due)
            check.due.push_back({number, id, message.pagerSent, message.forwardSent});
    }
    return check;
}
