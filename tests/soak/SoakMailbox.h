#pragma once
// The soak's own mailbox in Dovecot's maildir: the letters it holds, in the order the
// server numbers them, and, between checks, what happens to a mailbox elsewhere: letters
// arrive and others are deleted. Every letter after the first ones has a text of its own
// (a Message-ID line in front of one of the fixtures), so a copy tells which letter it is;
// files are named by a rising time, so Dovecot numbers (and gives its ids to) the letters
// in the order they arrived.
#include <cstddef>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

class SoakMailbox {
public:
    // The most letters it holds: a STAT reply of one digit's count keeps the bytes in front
    // of the UIDL listing as long as the soak reckons them.
    static constexpr std::size_t kMostLetters = 9;

    // owner: the user the server reads the files as.
    SoakMailbox(std::filesystem::path maildir, unsigned owner);

    // Puts texts into the mailbox as its first letters, and takes them as the kinds of text
    // that later letters are made of; false when a file cannot be written.
    bool Fill(const std::vector<std::string>& texts);

    // What happens elsewhere between two checks, by chance: nothing, letters arriving,
    // letters deleted (anywhere in the mailbox), or as many arriving as deleted, which keeps
    // the count. what says what it did (positions deleted, letters arrived), for a failure's
    // report; false when a file cannot be written.
    bool Stir(std::mt19937_64& random, std::string& what);

    // The letters now in the mailbox, by serial, in the server's order (message n is
    // Serials()[n - 1]), and the text of any letter it ever held.
    const std::vector<int>& Serials() const { return m_box; }
    const std::string& Text(int serial) const { return m_letters.at(static_cast<std::size_t>(serial)).text; }
    // The mailbox's size as STAT gives it.
    std::size_t Octets() const;
    // The files the maildir must hold (path inside it, bytes): what the soak put there.
    std::map<std::string, std::string> Files() const;

    long Arrivals() const { return m_arrivals; }  // letters that arrived after the first ones
    long Deletions() const { return m_deletions; }

private:
    struct Letter {
        std::string file;  // its name in cur/
        std::string text;
    };
    bool Add(const std::string& text);
    void Remove(std::size_t position);

    std::filesystem::path m_maildir;
    unsigned m_owner;
    std::vector<std::string> m_kinds;
    std::vector<Letter> m_letters;  // by serial, from 0; those deleted stay for their copies
    std::vector<int> m_box;
    long m_arrivals = 0, m_deletions = 0;
};
