#pragma once
// The messages of a mailbox by their unique ids, as a session lists them: the ids by
// message number, and what was wrong with the server's listing (the server's word is
// untrusted; what cannot be told apart is left out).
#include <map>
#include <string>
#include <vector>

struct UidListing {
    std::map<int, std::string> ids;     // message number -> unique id
    std::vector<std::string> problems;  // one line each, for the journal
};

// The lines of a POP3 UIDL listing for a mailbox of count messages ("<number> <id>"). A
// line that is not a number of 1..count, one space and an id, a number listed again and
// an id given to another message as well are each left out; each kind of fault is said once.
UidListing ParseUidListing(const std::vector<std::string>& lines, int count);
