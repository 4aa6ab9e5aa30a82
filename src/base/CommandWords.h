#pragma once
// A command line the user writes (a token command), read as the words of a program and
// its arguments without any shell:
//   - blanks (spaces and tabs) separate words; blanks at either end are nothing;
//   - a double quote opens a quoted part of a word, and the next one closes it: blanks
//     inside stand for themselves, and "" inside stands for one double quote; a word may
//     be quoted in part ("C:\Program Files\x"\y.exe) and "" alone is an empty word;
//   - every other character stands for itself: a backslash too, so Windows paths need no
//     doubling, and $, *, ;, |, <, >, ` and ' mean nothing special.
// A quote left open, or a line break, makes no command.
#include <string>
#include <vector>

// The words of line; false with why in plain words when it makes none.
bool SplitCommandWords(const std::string& line, std::vector<std::string>& words, std::string& why);
