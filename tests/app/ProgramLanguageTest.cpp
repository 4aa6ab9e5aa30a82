// The program's language, chosen at start from the setting "language" and the user's
// language, and what it gives the windows: the tray menu and tooltip, the templates of
// the About window, the journal viewer and the page "Дополнительно", message boxes. The
// texts of each language come back as they were when the language changes back.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "app/TrayApp.h"
#include "base/Cp1251.h"
#include "fakes/TestMainDlg.h"
#include "journal/LogviewDlg.h"
#include "settings/AddoptPage.h"
#include "text/Texts.h"

namespace {

class ProgramLanguageTest : public ::testing::Test {
protected:
    ~ProgramLanguageTest() override { SetProgramLanguage(Language::Russian); }
};

std::vector<std::string> MenuTexts(CMainDlg& dlg)
{
    ui::PopupMenu menu;
    dlg.BuildTrayMenu(ID_TRAYICON, menu);
    std::vector<std::string> texts;
    for (const ui::MenuItem& item : menu.Items())
        texts.push_back(item.text);
    return texts;
}

}  // namespace

TEST_F(ProgramLanguageTest, TheSettingChoosesAndAutomaticFollowsTheUser)
{
    const struct {
        std::optional<std::uint32_t> stored;  // nothing: no value in the profile
        Language user;
        Language expected;
    } cases[] = {
        {std::nullopt, Language::English, Language::English}, {std::nullopt, Language::Russian, Language::Russian},
        {0u, Language::English, Language::English},           {1u, Language::English, Language::Russian},
        {2u, Language::Russian, Language::English},           {9u, Language::English, Language::English},
    };
    for (const auto& c : cases) {
        FakeProfile profile;
        if (c.stored)
            profile.values[{"Setting", "language"}] = *c.stored;
        profile.values[{"Mailbox2", "language"}] = std::uint32_t{2};  // a mailbox's section has none of its own
        SetProgramLanguage(c.expected == Language::Russian ? Language::English : Language::Russian);
        EXPECT_EQ(ChooseProgramLanguage(profile, c.user), c.expected) << c.stored.value_or(99);
        EXPECT_EQ(ProgramLanguage(), c.expected);
    }
}

TEST_F(ProgramLanguageTest, TheWindowsTakeTheTextsOfTheLanguage)
{
    TestMainDlg app;
    app.UseFakeMailbox();
    CLogviewDlg viewer(app.profile, app.files, nullptr);
    CAddoptPage page;
    const auto aboutText = [&](int id) { return app.dlg.Template().Find(id)->text; };

    SetProgramLanguage(Language::English);
    EXPECT_EQ(MenuTexts(app.dlg), (std::vector<std::string>{"Settings", "Check mail", "View log", "", "About", "", "Exit"}));
    EXPECT_EQ(aboutText(IDC_SOURCE_LINK), "Get the source code");
    EXPECT_EQ(aboutText(IDC_CLOSE), "Close");
    EXPECT_EQ(aboutText(IDC_TITLE), "Quillbox 2.3");
    EXPECT_EQ(viewer.Template().caption, "Log");
    EXPECT_EQ(page.Template().caption, "More");
    EXPECT_EQ(page.Template().Find(IDC_START_AT_LOGIN)->text, "Start at login");

    SetProgramLanguage(Language::Russian);
    EXPECT_EQ(MenuTexts(app.dlg), (std::vector<std::string>{W1251("Настройки"), W1251("Проверить почту"),
                                                             W1251("Смотреть журнал"), "", W1251("О программе"), "",
                                                             W1251("Выход")}));
    EXPECT_EQ(aboutText(IDC_SOURCE_LINK), W1251("Получить исходный код"));
    EXPECT_EQ(viewer.Template().caption, W1251("Журнал"));
    EXPECT_EQ(page.Template().caption, W1251("Дополнительно"));
}

TEST_F(ProgramLanguageTest, StartUpSaysItInTheLanguage)
{
    SetProgramLanguage(Language::English);
    TestMainDlg app;
    app.dlg.OnInitDialog();
    ASSERT_FALSE(app.window.trayCalls.empty());
    EXPECT_EQ(app.window.trayCalls[0].Tip(), "No new mail");

    TestMainDlg failing;
    failing.sockets.startupResult = 10091;
    failing.dlg.OnInitDialog();
    ASSERT_EQ(failing.window.messageBoxes.size(), 1u);
    EXPECT_EQ(failing.window.messageBoxes[0].text, "The network could not be started (error 10091)");
}
