#pragma once
// The program's language: Russian (the texts it was made with) or English, chosen once at
// start, before any window, from the setting "language" and the user's own language.
// Everything here is portable; platform/UserLanguage.h asks the OS for the user's.
#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>

enum class Language { Russian, English };
constexpr int LANGUAGE_COUNT = 2;

// The language every text is given in. Russian until the program sets another.
Language ProgramLanguage();
void SetProgramLanguage(Language language);

// What make() gives in the program's language, made the first time it is asked for in
// that language and kept: a dialog template of translated texts, for one. Each place that
// calls it (each lambda) keeps its own; for the UI thread.
template <typename Make>
const auto& OncePerLanguage(Make make)
{
    static_assert(!std::is_pointer_v<Make>, "a lambda of its own at each place: functions of one type would share");
    static std::array<std::optional<decltype(make())>, LANGUAGE_COUNT> made;
    auto& kept = made[static_cast<std::size_t>(ProgramLanguage())];
    if (!kept)
        kept = make();
    return *kept;
}

// The values of the setting "language".
constexpr std::uint32_t LANGUAGE_AUTOMATIC = 0;  // the user's language
constexpr std::uint32_t LANGUAGE_RUSSIAN = 1;
constexpr std::uint32_t LANGUAGE_ENGLISH = 2;
constexpr std::uint32_t LANGUAGE_CHOICES = 3;

// The language a setting asks for; automatic, and any value the setting cannot hold,
// follows the user's.
Language LanguageOfSetting(std::uint32_t setting, Language user);

// The user's language from the locale variables, each null when unset: the first that is
// set and not empty of LANGUAGE (a colon-separated list whose first entry counts), LC_ALL,
// LC_MESSAGES and LANG. Russian for "ru" ("ru", "ru_RU.UTF-8", "ru@..."), English for
// every other language, for "C" and "POSIX", and when none is set.
struct LocaleVariables {
    const char* language = nullptr;
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};
Language LanguageOfLocale(const LocaleVariables& variables);

// The user's language from a Windows language id (GetUserDefaultUILanguage): Russian when
// its primary language is Russian, English for every other.
Language LanguageOfLangId(unsigned langId);

// Which form of a counted text a number takes. Russian: one (1, 21, 101, ...), few
// (2-4, 22-24, ...) and many (0, 5-20, 25-30, ...; 11-14 always many); English: one (1)
// and other.
enum class PluralForm { One, Few, Many, Other };
PluralForm PluralFormOf(Language language, long long n);
