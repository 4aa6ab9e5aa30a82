// The choice of the program's language: the setting, the locale variables (Linux), the
// Windows language id, and the plural forms of counted texts.
#include "text/Language.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// One set of locale variables and the language it must give. The name in what is printed when the
// case fails, so it has to tell the cases apart.
struct LocaleCase {
    const char* what;
    // The four values stand in the order in which they are consulted: LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG. A null pointer is a variable that is not set.
    LocaleVariables variables;
    Language expected;
};

// The language's name is compared whole, up to a "_", ".", "@" or ":", so "rue_UA.UTF-8" is not
// Russian although it begins with "ru". A set "C" or "POSIX" is a decision for English and ends
// the search, while an empty variable is passed over.
const LocaleCase kLocaleCases[] = {
    {"nothing set", {}, Language::English},
    {"LANG Russian", {nullptr, nullptr, nullptr, "ru_RU.UTF-8"}, Language::Russian},
    {"LANG English", {nullptr, nullptr, nullptr, "en_US.UTF-8"}, Language::English},
    {"LANG a language alone", {nullptr, nullptr, nullptr, "ru"}, Language::Russian},
    {"LANG Russian of another country, another charset", {nullptr, nullptr, nullptr, "ru_UA.KOI8-U"}, Language::Russian},
    {"LANG Russian with a modifier", {nullptr, nullptr, nullptr, "ru@euro"}, Language::Russian},
    {"LANG another language beginning with ru", {nullptr, nullptr, nullptr, "rue_UA.UTF-8"}, Language::English},
    {"LANG Ukrainian", {nullptr, nullptr, nullptr, "uk_UA.UTF-8"}, Language::English},
    {"LANG C", {nullptr, nullptr, nullptr, "C"}, Language::English},
    {"LC_MESSAGES before LANG", {nullptr, nullptr, "ru_RU.UTF-8", "en_US.UTF-8"}, Language::Russian},
    {"LC_MESSAGES English before LANG Russian", {nullptr, nullptr, "en_GB.UTF-8", "ru_RU.UTF-8"}, Language::English},
    {"LC_ALL before LC_MESSAGES", {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, Language::Russian},
    {"LC_ALL C over a Russian LANG", {nullptr, "C", nullptr, "ru_RU.UTF-8"}, Language::English},
    {"LC_ALL POSIX over a Russian LC_MESSAGES", {nullptr, "POSIX", "ru_RU.UTF-8", nullptr}, Language::English},
    {"LC_ALL C.UTF-8", {nullptr, "C.UTF-8", nullptr, "ru_RU.UTF-8"}, Language::English},
    {"LANGUAGE before everything", {"ru", "en_US.UTF-8", "en_US.UTF-8", "en_US.UTF-8"}, Language::Russian},
    {"LANGUAGE English over LC_ALL Russian", {"en_US", "ru_RU.UTF-8", nullptr, nullptr}, Language::English},
    {"LANGUAGE's first entry counts", {"ru:en", nullptr, nullptr, "en_US.UTF-8"}, Language::Russian},
    {"LANGUAGE's later entries do not", {"de:ru", nullptr, nullptr, "ru_RU.UTF-8"}, Language::English},
    {"empty variables are skipped", {"", "", "", "ru_RU.UTF-8"}, Language::Russian},
    {"an empty first entry of LANGUAGE leaves it to the others", {":en", nullptr, nullptr, "ru_RU.UTF-8"},
     Language::Russian},
};

// The deciding entry need not name a language the program has: "de:ru" with a Russian LANG gives
// English, because "de" has decided and neither the later "ru" nor LANG is asked. With ":en" the
// first entry is empty, so LANG decides and gives Russian.
TEST(LanguageOfLocale, TheFirstVariableSetDecides)
{
    for (const LocaleCase& c : kLocaleCases)
        EXPECT_EQ(LanguageOfLocale(c.variables), c.expected) << c.what;
}

// The primary language is the low ten bits of the id, and the bits above them tell the country.
// 0x0819 and 0x0C19 both leave 0x19 under the mask 0x3FF, so a country not listed here is still
// Russian; 0x0422 leaves 0x22 and is not.
TEST(LanguageOfLangId, RussianByItsPrimaryLanguage)
{
    const struct {
        unsigned langId;
        Language expected;
    } cases[] = {
        {0x0419, Language::Russian},  // ru-RU
        {0x0819, Language::Russian},  // ru-MD
        {0x0019, Language::Russian},  // Russian, no country
        {0x0409, Language::English},  // en-US
        {0x0809, Language::English},  // en-GB
        {0x0422, Language::English},  // uk-UA
        {0x0407, Language::English},  // de-DE
        {0x0000, Language::English},  // neutral
        {0x0C19, Language::Russian},  // a sublanguage yet to come
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfLangId(c.langId), c.expected) << std::hex << c.langId;
}

// The user's language counts only when the setting names none. The explicit settings are paired
// with the opposite user language, so ignoring the setting would fail. The two unknown values are
// paired with different user languages, so a fixed fallback would fail one of them.
TEST(LanguageOfSetting, AutomaticAndUnknownValuesFollowTheUser)
{
    const struct {
        std::uint32_t setting;
        Language user;
        Language expected;
    } cases[] = {
        {LANGUAGE_AUTOMATIC, Language::Russian, Language::Russian},
        {LANGUAGE_AUTOMATIC, Language::English, Language::English},
        {LANGUAGE_RUSSIAN, Language::English, Language::Russian},
        {LANGUAGE_ENGLISH, Language::Russian, Language::English},
        {LANGUAGE_CHOICES, Language::Russian, Language::Russian},
        {0xFFFFFFFFu, Language::English, Language::English},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageOfSetting(c.setting, c.user), c.expected) << c.setting;
}

// The last two digits are looked at before the last one: 111 ends in 11 and is Many, while 101
// ends in 01 and is One. Outside 11 to 14 a last digit of 1 gives One, 2 to 4 Few, the rest Many.
// A negative number goes by its magnitude, and LLONG_MIN has none that fits a long long, so it
// cannot simply be negated first.
TEST(PluralFormOf, RussianHasOneFewAndManyWithTheTeensAlwaysMany)
{
    const struct {
        long long n;
        PluralForm expected;
    } cases[] = {
        {1, PluralForm::One},     {21, PluralForm::One},    {101, PluralForm::One},   {1001, PluralForm::One},
        {2, PluralForm::Few},     {3, PluralForm::Few},     {4, PluralForm::Few},     {22, PluralForm::Few},
        {34, PluralForm::Few},    {102, PluralForm::Few},   {0, PluralForm::Many},    {5, PluralForm::Many},
        {9, PluralForm::Many},    {10, PluralForm::Many},   {11, PluralForm::Many},   {12, PluralForm::Many},
        {13, PluralForm::Many},   {14, PluralForm::Many},   {15, PluralForm::Many},   {20, PluralForm::Many},
        {25, PluralForm::Many},   {111, PluralForm::Many},  {112, PluralForm::Many},  {114, PluralForm::Many},
        {-1, PluralForm::One},    {-3, PluralForm::Few},    {-11, PluralForm::Many},
        {LLONG_MIN, PluralForm::Many},  // ...808
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluralFormOf(Language::Russian, c.n), c.expected) << c.n;
}

// Only the whole number counts here, not its last digit: 21 and 101 are Other, though Russian
// takes them as One. The sign is ignored, so -1 is One.
TEST(PluralFormOf, EnglishHasOneAndOther)
{
    for (const long long n : {1LL, -1LL})
        EXPECT_EQ(PluralFormOf(Language::English, n), PluralForm::One) << n;
    for (const long long n : {0LL, 2LL, 11LL, 21LL, 101LL, LLONG_MIN})
        EXPECT_EQ(PluralFormOf(Language::English, n), PluralForm::Other) << n;
}

}  // namespace
