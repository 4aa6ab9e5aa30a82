// The table of the program's texts: every id in both languages, with every form of a
// counted text and the same placeholders in all of them; texts given in the program's
// language as Windows-1251.
#include "text/Texts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

// The program's language for one test, and Russian again after it.
class TextsTest : public ::testing::Test {
protected:
    ~TextsTest() override { SetProgramLanguage(Language::Russian); }
};

std::vector<const TextRow*> Rows()
{
    std::size_t count = 0;
    const TextRow* rows = TextRows(count);
    std::vector<const TextRow*> all;
    for (std::size_t i = 0; i < count; ++i)
        all.push_back(&rows[i]);
    return all;
}

bool Filled(const char* form) { return form != nullptr && *form != '\0'; }

// What a text's number and texts are written in by: printf conversions ("%d", "%-5s")
// and Qt's "%1", in order.
std::vector<std::string> Placeholders(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        std::size_t end = i + 1;
        while (end < text.size() && std::string("-+ #0123456789.lhzjt").find(text[end]) != std::string::npos)
            ++end;
        const bool qt = end > i + 1 && (end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end])));
        found.push_back(text.substr(i, qt ? end - i : end + 1 - i));
        i = qt ? end - 1 : end;
    }
    return found;
}

TEST_F(TextsTest, EveryIdHasOneRowWithATextInEachLanguage)
{
    std::map<int, int> rowsOfId;
    for (const TextRow* row : Rows()) {
        ++rowsOfId[row->id];
        EXPECT_TRUE(Filled(row->russian[0])) << "id " << row->id << " has no Russian";
        EXPECT_TRUE(Filled(row->english[0])) << "id " << row->id << " has no English";
    }
    for (int id = 0; id < TXT_COUNT; ++id)
        EXPECT_EQ(rowsOfId[id], 1) << "id " << id << " has " << rowsOfId[id] << " rows";
    EXPECT_EQ(rowsOfId.size(), static_cast<std::size_t>(TXT_COUNT)) << "a row of an id beyond the ids";
}

TEST_F(TextsTest, ACountedTextHasEveryFormOfBothLanguages)
{
    for (const TextRow* row : Rows()) {
        const bool counted = row->russian[1] != nullptr || row->russian[2] != nullptr || row->english[1] != nullptr;
        if (!counted)
            continue;
        EXPECT_TRUE(Filled(row->russian[1]) && Filled(row->russian[2])) << "id " << row->id << ": Russian few, many";
        EXPECT_TRUE(Filled(row->english[1])) << "id " << row->id << ": English other";
    }
}

// A form with another conversion, or one more or less, would read the wrong argument.
TEST_F(TextsTest, EveryFormHoldsTheSamePlaceholdersInTheSameOrder)
{
    for (const TextRow* row : Rows()) {
        const std::vector<std::string> first = Placeholders(row->russian[0] != nullptr ? row->russian[0] : "");
        for (const char* form : {row->russian[1], row->russian[2], row->english[0], row->english[1]}) {
            if (form == nullptr)
                continue;
            EXPECT_EQ(Placeholders(form), first) << "id " << row->id << ": " << form;
        }
    }
    EXPECT_EQ(Placeholders("от %u до %u, %1, %-5s, 100%"), (std::vector<std::string>{"%u", "%u", "%1", "%-5s", "%"}));
}

// English passes through every conversion unchanged; a language's own name is written
// in its own script, the same in every language.
TEST_F(TextsTest, EnglishIsAsciiButForTheLanguagesOwnNames)
{
    for (const TextRow* row : Rows()) {
        if (row->id == TXT_LANGUAGE_RUSSIAN || row->id == TXT_LANGUAGE_ENGLISH) {
            EXPECT_STREQ(row->english[0], row->russian[0]) << "id " << row->id;
            continue;
        }
        for (const char* form : row->english) {
            for (const char* c = form; c != nullptr && *c != '\0'; ++c)
                EXPECT_LT(static_cast<unsigned char>(*c), 0x80u) << "id " << row->id << ": " << form;
        }
    }
}

TEST_F(TextsTest, TextsComeInTheProgramsLanguageAsWindows1251)
{
    EXPECT_EQ(ProgramLanguage(), Language::Russian) << "the program's texts until it chooses";
    EXPECT_EQ(Text(TXT_TRAY_EXIT), "Выход");
    EXPECT_EQ(Text(TXT_LOGVIEW_CLOSE), "&Закрыть");
    SetProgramLanguage(Language::English);
    EXPECT_EQ(Text(TXT_TRAY_EXIT), "Exit");
    EXPECT_EQ(TextIn(Language::Russian, TXT_TRAY_EXIT), "Выход");
    EXPECT_EQ(Text(TXT_LANGUAGE_RUSSIAN), "Русский");
    EXPECT_EQ(Text(static_cast<TextId>(TXT_COUNT)), "") << "no id, no text";
    EXPECT_EQ(Text(static_cast<TextId>(-1)), "");
}

TEST_F(TextsTest, ACountedTextTakesTheFormOfItsNumber)
{
    const struct {
        Language language;
        long long n;
        const char* expected;
    } cases[] = {
        {Language::English, 1, "%d new message"},
        {Language::English, 2, "%d new messages"},
        {Language::English, 0, "%d new messages"},
        {Language::English, 21, "%d new messages"},
        {Language::Russian, 1, "Получена новая почта (%d)"},
        {Language::Russian, 3, "Получена новая почта (%d)"},
        {Language::Russian, 11, "Получена новая почта (%d)"},
    };
    for (const auto& c : cases) {
        SetProgramLanguage(c.language);
        EXPECT_EQ(CountedText(TXT_NEW_MAIL, c.n), c.expected) << c.n;
        EXPECT_EQ(CountedTextIn(c.language, TXT_NEW_MAIL, c.n), c.expected) << c.n;
    }
    // A text that is not counted has one form for every number.
    EXPECT_EQ(CountedText(TXT_TRAY_EXIT, 5), Text(TXT_TRAY_EXIT));
}

}  // namespace
