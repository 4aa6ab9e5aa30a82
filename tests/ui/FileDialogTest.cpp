/*
 * Checks how a filter string is split into pairs of text and pattern, and how a file dialog passes
 * its request to the owner window and keeps the path only on confirmation.
 */
#include "ui/FileDialog.h"

#include <gtest/gtest.h>

#include "fakes/FakeWindowHost.h"

// Texts and patterns alternate between the bars, and a semicolon stays inside its pattern. A text
// without a pattern gives no pair, but a missing closing bar does not lose the last one.
TEST(FileFilter, SplitsPairsUpToTheClosingBar)
{
    const struct {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"Wave Sound(*.wav)|*.wav||", {{"Wave Sound(*.wav)", "*.wav"}}},
        {"Application|*.exe||", {{"Application", "*.exe"}}},
        {"Logs|*.log;*.txt|All files|*.*||", {{"Logs", "*.log;*.txt"}, {"All files", "*.*"}}},
        {"", {}},
        {"No pattern|", {}},
        {"Unclosed|*.x", {{"Unclosed", "*.x"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const ui::FileFilter& f : ui::ParseFileFilter(c.filter))
            got.push_back({f.text, f.pattern});
        EXPECT_EQ(got, c.pairs) << c.filter;
    }
}

// Without a handler the fake owner answers as if the user had cancelled.
TEST(FileDialog, AsksItsOwnerAndGivesThePathOnlyWhenConfirmed)
{
    FakeWindowHost owner;
    ui::CFileDialog cancelled(true, "wav", nullptr, ui::FILE_PATHMUSTEXIST, "A|*.a||", &owner);
    EXPECT_EQ(cancelled.DoModal(), ui::ID_CANCEL);
    EXPECT_EQ(cancelled.GetPathName(), "");

    owner.onFileDialog = [](const ui::FileDialogRequest&) { return std::optional<std::string>("C:\\a.wav"); };
    ui::CFileDialog confirmed(true, "wav", nullptr, ui::FILE_PATHMUSTEXIST, "A|*.a||", &owner);
    EXPECT_EQ(confirmed.DoModal(), ui::ID_OK);
    EXPECT_EQ(confirmed.GetPathName(), "C:\\a.wav");
    // The cancelled request was recorded too, so the confirmed one is at index 1.
    ASSERT_EQ(owner.fileDialogs.size(), 2u);
    EXPECT_EQ(owner.fileDialogs[1].defaultExt, "wav");
    EXPECT_EQ(owner.fileDialogs[1].filter, "A|*.a||");

    // With no owner to ask, the result is a cancel.
    ui::CFileDialog ownerless(true, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(ownerless.DoModal(), ui::ID_CANCEL);
}
