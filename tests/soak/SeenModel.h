#pragma once
// What the seen store of the soak's mailbox must hold after each check, worked out from
// the mailbox and the journal alone: an entry for each letter that the last check which
// read the listing had listed, with which of its copies the SMTP server has accepted.
// Dovecot's ids rise with the letters' serials, so the store, kept in id order, lists its
// entries in serial order.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// A message a check must forward: its number, its letter, and the branches (0 pager,
// 1 forward) whose copy the SMTP server has not accepted yet.
struct DueLetter {
    int number = 0;
    int serial = -1;  // counting by the count: no letter is tracked
    bool needs[2] = {true, true};
};

class SeenModel {
public:
    struct Tracked {
        int arrived = 0;             // the letters it announces
        std::vector<DueLetter> due;  // in number order
        std::vector<int> leftOut;    // letters seen before that the listing left out
    };

    // A check that read the ids of the first `listed` letters of box (all of them when
    // listed is larger): letters it has not seen arrive, due to be forwarded (the first
    // check takes them all as seen); entries of letters it did not list are forgotten,
    // so a letter the listing left out while it was still there arrives again next time.
    Tracked Track(const std::vector<int>& box, std::size_t listed);
    // The SMTP server accepted the letter's copy on branch, and the pass kept the mark.
    void Accepted(int serial, int branch);
    // The letters whose copies were all accepted, and a letter's place in the store's order.
    std::vector<int> SettledLetters() const;
    std::size_t PlaceOf(int serial) const;
    // The letter's entry goes back to due with the copies sent[] accepted, as a program
    // killed before its pass kept the mark leaves it.
    void RollBack(int serial, const bool sent[2]);
    // "" when text is the store of mailbox as it must be; else what differs.
    std::string Differences(const std::string& text, const std::string& mailbox) const;

    bool Made() const { return m_made; }
    std::size_t Due() const;
    long Settlements() const { return m_settled; }  // letters whose copies came to be all accepted
    long Retried() const { return m_retried; }      // of them, those due in more than one check
    long ForgottenDue() const { return m_forgottenDue; }  // due letters deleted elsewhere (or left out)

private:
    struct Entry {
        bool due = false;
        bool sent[2] = {false, false};
        int tries = 0;  // the checks that had it due
    };

    bool m_made = false;
    std::map<int, Entry> m_entries;  // by serial
    long m_settled = 0, m_retried = 0, m_forgottenDue = 0;
};
