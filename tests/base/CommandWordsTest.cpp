/*
 * Runs SplitCommandWords over two tables: lines it splits into a program and its arguments, and
 * lines it refuses with a reason. Words and reason come back through the arguments, the return
 * value telling which of them counts. The first table prints the reason when a split fails
 * unexpectedly, the second compares it in full.
 */
#include "base/CommandWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CommandWordsTest, BlanksSeparateAndQuotesGroup)
{
    // Nothing is expanded as a shell would do it, and single quotes do not group, so 'e f' gives
    // two words. In "say ""hi""" each doubled quote inside the quotes yields one, and the last
    // closes the word.
    const std::pair<const char*, Words> cases[] = {
        {"oama access me@mail.test", {"oama", "access", "me@mail.test"}},
        {"  \tprog   a\tb  ", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\Token Tool\\tool.exe\" get", {"C:\\Program Files\\Token Tool\\tool.exe", "get"}},
        {"C:\\Tools\\tool.exe \"two words\"", {"C:\\Tools\\tool.exe", "two words"}},  // backslashes as they are
        {"a\"b c\"d", {"ab cd"}},                         // quoted in part
        {"prog \"\" last", {"prog", "", "last"}},         // an empty word
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},  // "" inside quotes
        {"prog $HOME *.txt a;b |c `d` 'e f'", {"prog", "$HOME", "*.txt", "a;b", "|c", "`d`", "'e", "f'"}},
        {"пароль-tool вход", {"пароль-tool", "вход"}},
    };
    for (const auto& [line, expected] : cases) {
        Words words;
        std::string why;
        EXPECT_TRUE(SplitCommandWords(line, words, why)) << line << ": " << why;
        EXPECT_EQ(words, expected) << line;
    }
}

TEST(CommandWordsTest, NoCommandFromAnOpenQuoteALineBreakOrNothing)
{
    const std::pair<const char*, const char*> cases[] = {
        {"prog \"open", "a double quote is not closed"},
        {"prog\nrm -rf /", "it holds a line break"},
        {"prog\r", "it holds a line break"},
        {"", "it names no program"},
        {" \t ", "it names no program"},
    };
    for (const auto& [line, reason] : cases) {
        // Starts filled, so the empty list expected below shows that a refusal clears what the
        // caller had.
        Words words{"left over"};
        std::string why;
        EXPECT_FALSE(SplitCommandWords(line, words, why)) << line;
        EXPECT_EQ(why, reason) << line;
        EXPECT_TRUE(words.empty());
    }
}

}  // namespace
