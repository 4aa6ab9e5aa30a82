/*
 * Splits a command line into words in one pass over its bytes, with two flags as its state:
 * whether a word has begun and whether a quote is open. On failure words is left empty and why is
 * set.
 */
#include "base/CommandWords.h"

bool SplitCommandWords(const std::string& line, std::vector<std::string>& words, std::string& why)
{
    words.clear();
    if (line.find_first_of("\r\n") != std::string::npos) {
        why = "it holds a line break";
        return false;
    }
    std::string word;
    // Kept apart from word being empty, so that "" still counts as a word.
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                word += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                // The second quote of the pair is skipped, so it cannot close the part: "a""b"
                // reads as a"b.
                word += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted) {
        words.clear();
        why = "a double quote is not closed";
        return false;
    }
    if (inWord)
        words.push_back(word);
    if (words.empty()) {
        why = "it names no program";
        return false;
    }
    return true;
}
