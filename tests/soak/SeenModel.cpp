/*
 * Keeps, for each letter, whether it is still to be forwarded and which branches took their copy,
 * and compares that with the text of a real store. For each check Track goes first, since it
 * rebuilds the entries and hands out the due letters; Accepted then marks the copies sent, and
 * Differences reads the result. Accepted and RollBack throw for a serial that has no entry.
 */
#include "SeenModel.h"

#include <iterator>

#include "check/SeenStore.h"

namespace {

std::string State(bool due, bool pager, bool forward)
{
    return std::string(due ? "d" : "s") + (pager ? "p" : "-") + (forward ? "f" : "-");
}

}  // namespace

SeenModel::Tracked SeenModel::Track(const std::vector<int>& box, std::size_t listed)
{
    Tracked tracked;
    // Built apart from m_entries because the two loops below still need the old entries to tell
    // what the listing dropped.
    std::map<int, Entry> next;
    for (std::size_t i = 0; i < box.size() && i < listed; ++i) {
        const auto known = m_entries.find(box[i]);
        if (known != m_entries.end()) {
            next[box[i]] = known->second;
            continue;
        }
        Entry fresh;
        // On the first call m_made is false, so letters enter as not due and none counts as
        // arrived.
        fresh.due = m_made;
        tracked.arrived += m_made ? 1 : 0;
        next[box[i]] = fresh;
    }
    // With five letters and listed at 3, this looks at the fourth and fifth, and reports those
    // that had an entry.
    for (std::size_t i = listed; i < box.size(); ++i)
        if (m_entries.count(box[i]) != 0)
            tracked.leftOut.push_back(box[i]);
    for (const auto& [serial, entry] : m_entries)
        m_forgottenDue += entry.due && next.count(serial) == 0 ? 1 : 0;
    m_entries = std::move(next);
    m_made = true;
    for (std::size_t i = 0; i < box.size() && i < listed; ++i) {
        Entry& entry = m_entries[box[i]];
        if (!entry.due)
            continue;
        ++entry.tries;
        DueLetter letter;
        letter.number = static_cast<int>(i) + 1;
        letter.serial = box[i];
        letter.needs[0] = !entry.sent[0];
        letter.needs[1] = !entry.sent[1];
        tracked.due.push_back(letter);
    }
    return tracked;
}

void SeenModel::Accepted(int serial, int branch)
{
    Entry& entry = m_entries.at(serial);
    entry.sent[branch] = true;
    // Testing due keeps a repeated mark from counting a settlement twice; a letter rolled back can
    // settle, and count, again.
    if (entry.due && entry.sent[0] && entry.sent[1]) {
        entry.due = false;
        ++m_settled;
        m_retried += entry.tries > 1 ? 1 : 0;
    }
}

std::vector<int> SeenModel::SettledLetters() const
{
    std::vector<int> settled;
    for (const auto& [serial, entry] : m_entries)
        if (!entry.due && entry.sent[0] && entry.sent[1])
            settled.push_back(serial);
    return settled;
}

std::size_t SeenModel::PlaceOf(int serial) const
{
    // A serial without an entry gives the number of entries, one past the last place.
    return static_cast<std::size_t>(std::distance(m_entries.begin(), m_entries.find(serial)));
}

void SeenModel::RollBack(int serial, const bool sent[2])
{
    Entry& entry = m_entries.at(serial);
    entry.due = true;
    entry.sent[0] = sent[0];
    entry.sent[1] = sent[1];
    // The next check counts as the first try again, so settling there adds nothing to m_retried.
    entry.tries = 0;
}

std::string SeenModel::Differences(const std::string& text, const std::string& mailbox) const
{
    CSeenStore store;
    std::string problem;
    if (!store.FromText(text, mailbox, problem))
        return "it cannot be read: " + problem;
    // Entries are paired by position below, so unequal sizes would match letters with the wrong
    // ids.
    if (store.messages.size() != m_entries.size())
        return "it holds " + std::to_string(store.messages.size()) + " ids, not " + std::to_string(m_entries.size());
    std::string differences;
    auto kept = store.messages.begin();
    for (auto must = m_entries.begin(); must != m_entries.end() && kept != store.messages.end(); ++must, ++kept) {
        const SeenMessage& is = kept->second;
        const Entry& entry = must->second;
        if (is.due != entry.due || is.pagerSent != entry.sent[0] || is.forwardSent != entry.sent[1])
            differences += " letter " + std::to_string(must->first) + " (id " + kept->first + ") is " +
                           State(is.due, is.pagerSent, is.forwardSent) + ", not " +
                           State(entry.due, entry.sent[0], entry.sent[1]) + ";";
    }
    return differences;
}

std::size_t SeenModel::Due() const
{
    std::size_t due = 0;
    for (const auto& [serial, entry] : m_entries)
        due += entry.due ? 1 : 0;
    return due;
}
