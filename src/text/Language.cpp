#include "text/Language.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Set once at start, read by the checks' threads too.
std::atomic<Language> g_language{Language::Russian};

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

// "ru", "ru_RU.UTF-8", "ru.KOI8-R", "ru@..." name Russian; "run" or "rus" would not.
bool NamesRussian(const std::string& locale)
{
    return locale.compare(0, 2, "ru") == 0 && (locale.size() == 2 || std::strchr("_.@", locale[2]) != nullptr);
}

}  // namespace

Language ProgramLanguage() { return g_language.load(std::memory_order_relaxed); }

void SetProgramLanguage(Language language) { g_language.store(language, std::memory_order_relaxed); }

Language LanguageOfSetting(std::uint32_t setting, Language user)
{
    switch (setting) {
    case LANGUAGE_RUSSIAN: return Language::Russian;
    case LANGUAGE_ENGLISH: return Language::English;
    default: return user;
    }
}

Language LanguageOfLocale(const LocaleVariables& variables)
{
    std::string locale;
    if (IsSet(variables.language)) {
        locale = variables.language;
        locale = locale.substr(0, locale.find(':'));
    }
    // LANGUAGE's list may begin with an empty entry (":ru"); then the others decide.
    for (const char* next : {variables.lcAll, variables.lcMessages, variables.lang})
        if (locale.empty() && IsSet(next))
            locale = next;
    return NamesRussian(locale) ? Language::Russian : Language::English;
}

Language LanguageOfLangId(unsigned langId)
{
    const unsigned kPrimaryRussian = 0x19;  // LANG_RUSSIAN, the low ten bits of a LANGID
    return (langId & 0x3FF) == kPrimaryRussian ? Language::Russian : Language::English;
}

PluralForm PluralFormOf(Language language, long long n)
{
    // The magnitude, without overflow for the most negative number.
    const unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    if (language == Language::English)
        return m == 1 ? PluralForm::One : PluralForm::Other;
    const unsigned long long ones = m % 10, tens = m % 100;
    if (ones == 1 && tens != 11)
        return PluralForm::One;
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return PluralForm::Few;
    return PluralForm::Many;
}
