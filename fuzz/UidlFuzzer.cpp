// Counting mail by unique ids against any bytes: a server's UIDL listing (after a login
// that goes as it should), in pieces the input chooses, and a seen messages' file of any
// content. The input is the listing, then a NUL, then the file.
//
// Beyond the sanitizers' own checks, it traps when a promise is broken: a listing line
// beyond the bound that is kept, a message listed that is not one of the mailbox's or not
// in the listing, an id kept for two messages, a file that reads but does not write back
// the same, a check that takes more new messages than its bound or forwards on a first
// check.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "check/SeenStore.h"
#include "check/UidTracking.h"
#include "mail/PopSession.h"

namespace {

void Check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// The login's replies, then the listing in pieces of the chosen sizes; every send goes.
class ListingServer final : public platform::Connection {
public:
    ListingServer(std::string listing, FuzzedDataProvider& choices)
        : m_bytes("+OK ready\r\n+OK\r\n+OK\r\n+OK 5 100\r\n+OK listing follows\r\n" + std::move(listing)),
          m_choices(choices)
    {
    }
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override
    {
        return platform::ConnectResult::Connected;
    }
    bool SendAll(const char*, std::size_t, int) override { return m_open; }
    long Receive(char* buffer, std::size_t room, int) override
    {
        if (!m_open)
            return -1;
        if (m_at == m_bytes.size())
            return 0;
        const std::size_t piece = std::min({room, m_bytes.size() - m_at, m_choices.ConsumeIntegralInRange<std::size_t>(1, 70000)});
        std::memcpy(buffer, m_bytes.data() + m_at, piece);
        m_at += piece;
        return static_cast<long>(piece);
    }
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    int LastError() const override { return 0; }

private:
    std::string m_bytes;
    std::size_t m_at = 0;
    FuzzedDataProvider& m_choices;
    bool m_open = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = all.find('\0');
    const std::string listingBytes = all.substr(0, split);
    const std::string file = split == std::string::npos ? "" : all.substr(split + 1);
    FuzzedDataProvider choices(data, size);  // piece sizes: the same bytes read from the back

    CPopSession pop(std::make_unique<ListingServer>(listingBytes, choices));
    std::vector<std::string> lines;
    if (!pop.Connect("pop.fuzz.invalid", 110) || !pop.Login("user", "secret"))
        __builtin_trap();  // the login's replies are fixed
    const bool listed = pop.UidlLines(lines);
    for (const std::string& line : lines)
        Check(line.size() <= UIDL_MAX_LINE);
    if (!listed)
        Check(!pop.GetError().empty());

    const int count = pop.m_nCount;
    const UidListing listing = ParseUidListing(lines, count);
    std::set<std::string> ids;
    for (const auto& [number, id] : listing.ids) {
        Check(number >= 1 && number <= count);
        Check(ids.insert(id).second);
        bool inListing = false;
        for (const std::string& line : lines) {
            const std::size_t space = line.find(' ');
            inListing = inListing || (space != std::string::npos && line.substr(space + 1) == id &&
                                      std::strtoll(line.substr(0, space).c_str(), nullptr, 10) == number);
        }
        Check(inListing);
    }

    const std::string mailbox = CSeenStore::MailboxName("pop.fuzz.invalid", 110, "user");
    CSeenStore seen;
    std::string problem;
    const bool read = seen.FromText(file, mailbox, problem);
    Check(read || (problem.size() > 0 && seen.messages.empty()));
    if (read) {
        CSeenStore again;
        Check(again.FromText(seen.ToText(mailbox), mailbox, problem));
        Check(again.messages == seen.messages);
    }
    for (const bool forwarding : {false, true}) {
        const TrackedCheck first = TrackByUids(nullptr, listing, forwarding);
        Check(first.arrived.empty() && first.due.empty());
        const TrackedCheck check = TrackByUids(&seen, listing, forwarding);
        Check(check.arrived.size() <= static_cast<std::size_t>(UIDL_NEW_AT_ONCE_LIMIT));
        Check(check.next.messages.size() == listing.ids.size());
        for (const ForwardItem& item : check.due)
            Check(forwarding || seen.messages.count(item.id) != 0);
    }
    return 0;
}
