/*
 * Turns the lines of a UIDL reply into a map that holds one id for a number and one number for an
 * id. Lines are read in order; numberOfId mirrors listing.ids the other way round to catch a
 * repeated id, and twice bars numbers already found in conflict. A bad line does not stop the
 * reading: it is dropped, and the first of its kind leaves a problem text.
 */
#include "mail/UidListing.h"

#include <cctype>
#include <set>

#include "base/Format.h"
#include "text/Texts.h"

namespace {

// A message number as the listing gives it: digits only, 1..count.
bool NumberOf(const std::string& text, int count, int& number)
{
    // Ten digits at most keep value below 10,000,000,000, so the long long cannot overflow before
    // the range check.
    if (text.empty() || text.size() > 10)
        return false;
    long long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > count)
        return false;
    number = static_cast<int>(value);
    return true;
}

}  // namespace

UidListing ParseUidListing(const std::vector<std::string>& lines, int count)
{
    UidListing listing;
    std::set<std::string> said;
    const auto say = [&](const std::string& kind, const std::string& text) {
        if (said.insert(kind).second)
            listing.problems.push_back(text);
    };
    std::map<std::string, int> numberOfId;
    std::set<int> twice;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t space = line.find(' ');
        int number = 0;
        if (space == std::string::npos || space + 1 >= line.size() ||
            !NumberOf(line.substr(0, space), count, number)) {
            say("form", StrFormat(Text(TXT_UIDL_BAD_LINE).c_str(), std::to_string(i + 1).c_str()));
            continue;
        }
        const std::string id = line.substr(space + 1);
        if (listing.ids.count(number) != 0 || twice.count(number) != 0) {
            say("number", StrFormat(Text(TXT_UIDL_NUMBER_TWICE).c_str(), std::to_string(number).c_str()));
            if (listing.ids.count(number) != 0)
                numberOfId.erase(listing.ids[number]);
            listing.ids.erase(number);
            twice.insert(number);
            continue;
        }
        const auto other = numberOfId.find(id);
        if (other != numberOfId.end()) {
            say("id", StrFormat(Text(TXT_UIDL_SAME_ID).c_str(), std::to_string(other->second).c_str(),
                                std::to_string(number).c_str()));
            // The id stays in numberOfId, so with "1 a", "2 a", "3 a" the third line is caught too
            // and none of the three is kept.
            listing.ids.erase(other->second);
            twice.insert(other->second);
            twice.insert(number);
            continue;
        }
        listing.ids[number] = id;
        numberOfId[id] = number;
    }
    // An id repeated a third time would come back in once its pair was taken out.
    for (auto it = listing.ids.begin(); it != listing.ids.end();)
        it = twice.count(it->first) != 0 ? listing.ids.erase(it) : std::next(it);
    return listing;
}

