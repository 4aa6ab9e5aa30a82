/*
 * Writes letters into a maildir and changes them by chance, keeping a record of what must be
 * there. m_letters only grows and is indexed by serial, while m_box lists the serials still
 * present, in rising order. Fill has to come before Stir, which makes new texts from the kinds
 * Fill stored.
 */
#include "SoakMailbox.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

SoakMailbox::SoakMailbox(fs::path maildir, unsigned owner) : m_maildir(std::move(maildir)), m_owner(owner) {}

bool SoakMailbox::Fill(const std::vector<std::string>& texts)
{
    m_kinds = texts;
    for (const std::string& text : texts)
        if (!Add(text))
            return false;
    return true;
}

// Written in tmp/ and moved into cur/, as a delivery does, so the server never reads half
// a letter; the name's first part is the time Dovecot orders new files by.
bool SoakMailbox::Add(const std::string& text)
{
    const int serial = static_cast<int>(m_letters.size());
    const std::string file = std::to_string(1000000001 + serial) + ".M" + std::to_string(serial) + "P1.soak:2,";
    const fs::path temporary = m_maildir / "tmp" / file;
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        // Flushing here brings a failed write to light before the file is moved.
        if (!out.flush())
            return false;
    }
    // Done before the move, so the file already has its owner when it appears in cur/.
    if (::chown(temporary.c_str(), m_owner, m_owner) != 0)
        return false;
    std::error_code error;
    fs::rename(temporary, m_maildir / "cur" / file, error);
    if (error)
        return false;
    // Recorded only after the move, so a failed Add uses up no serial.
    m_letters.push_back({file, text});
    m_box.push_back(serial);
    return true;
}

void SoakMailbox::Remove(std::size_t position)
{
    fs::remove(m_maildir / "cur" / m_letters[static_cast<std::size_t>(m_box[position])].file);
    m_box.erase(m_box.begin() + static_cast<std::ptrdiff_t>(position));
    ++m_deletions;
}

bool SoakMailbox::Stir(std::mt19937_64& random, std::string& what)
{
    std::size_t arrive = 0, leave = 0;
    switch (random() % 10) {
    case 4:
    case 5:
        arrive = 1 + random() % 3;
        break;
    case 6:
        leave = 1;
        break;
    case 7:
    case 8:
        arrive = leave = 1;  // the count stays
        break;
    case 9:
        // The max avoids a remainder by zero when the mailbox is empty; the 1 this gives is cut to
        // 0 below.
        leave = 1 + random() % std::max<std::size_t>(m_box.size(), 1);  // now and then all of them
        arrive = random() % 3;
        break;
    default:
        break;  // four in ten: nothing happens
    }
    leave = std::min(leave, m_box.size());
    // Leave is capped first, or the inner subtraction could wrap. With 9 letters, 1 leaving and 2
    // arriving, there is room for 9 - 8 = 1.
    arrive = std::min(arrive, kMostLetters - (m_box.size() - leave));
    what.clear();
    for (std::size_t i = 0; i < leave; ++i) {
        const std::size_t position = random() % m_box.size();
        // Positions count in the mailbox as it shrinks: deleting the first letter twice reads " -1
        // -1".
        what += " -" + std::to_string(position + 1);
        Remove(position);
    }
    for (std::size_t i = 0; i < arrive; ++i) {
        // The serial Add is about to give, so the Message-ID matches it; with five kinds, serial 7
        // takes kind 2.
        const std::size_t serial = m_letters.size();
        const std::string text = "Message-ID: <letter-" + std::to_string(serial) + "@soak.test>\r\n" +
                                 m_kinds[serial % m_kinds.size()];
        if (!Add(text))
            return false;
        ++m_arrivals;
        what += " +" + std::to_string(m_box.size());
    }
    return true;
}

std::size_t SoakMailbox::Octets() const
{
    std::size_t octets = 0;
    for (const int serial : m_box)
        octets += Text(serial).size();
    return octets;
}

std::map<std::string, std::string> SoakMailbox::Files() const
{
    std::map<std::string, std::string> files;
    for (const int serial : m_box)
        files["cur/" + m_letters[static_cast<std::size_t>(serial)].file] = Text(serial);
    return files;
}
