// The user's language as the OS layer reads it. On Linux: the locale variables of the
// process, in their order (the rules themselves: tests/text/LanguageTest.cpp). Windows
// gives its user interface language, which the Windows program's scenarios vary.
#include "platform/UserLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/ScopedVariable.h"

#if !defined(_WIN32)
TEST(UserLanguage, ComesFromTheLocaleVariablesOfTheProcess)
{
    const struct {
        std::optional<std::string> language, lcAll, lcMessages, lang;
        Language expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "ru_RU.UTF-8", Language::Russian},
        {"en", std::nullopt, std::nullopt, "ru_RU.UTF-8", Language::English},
        {std::nullopt, "C", std::nullopt, "ru_RU.UTF-8", Language::English},
        {std::nullopt, std::nullopt, "ru_RU.UTF-8", "C", Language::Russian},
        {"ru:en", "en_US.UTF-8", std::nullopt, std::nullopt, Language::Russian},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, Language::English},
    };
    for (const auto& c : cases) {
        ScopedVariable language("LANGUAGE", c.language), lcAll("LC_ALL", c.lcAll),
            lcMessages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
        EXPECT_EQ(platform::UserLanguage(), c.expected)
            << c.language.value_or("-") << " " << c.lcAll.value_or("-") << " " << c.lcMessages.value_or("-") << " "
            << c.lang.value_or("-");
    }
}
#endif
