/*
 * Drives a coloured text label against a toolkit that tracks live brushes and fonts and a host
 * that records what the control is asked to do. SetColors and SetFontStyle each replace one
 * resource, and OnCtlColor answers a paint query by setting up the device context and returning
 * the current brush. The transparent flag acts at two moments: SetColors reads it to choose the
 * kind of brush, OnCtlColor to choose the background mode. The order of setting the flag and the
 * colours therefore matters.
 */
#include "controls/ColorLabel.h"

#include <cstring>

#include <gtest/gtest.h>

#include "fakes/FakeControlHost.h"
#include "fakes/FakeToolkit.h"

class ColorLabelTest : public ::testing::Test {
protected:
    ColorLabelTest() : host(capture) {}

    // A label bound to its control, as the owner's data exchange leaves it.
    CColorLabel& Bound()
    {
        label.Attach(&host);
        return label;
    }

    // The order of these members matters: the host refers to the capture and the label to the
    // toolkit, and the label frees its brush and font through the toolkit when it is destroyed, so
    // the toolkit has to outlive it.
    FakeToolkit toolkit;
    FakeCapture capture;
    FakeControlHost host;
    CColorLabel label{toolkit};
};

TEST_F(ColorLabelTest, UnconfiguredPaintsBlackOnLightGreyInTheDefaultGuiFont)
{
    FakeDeviceContext dc;
    const ui::BrushHandle brush = label.OnCtlColor(dc);
    // The fake context starts with 0xDEAD as its colours, so a 0 here proves that black was really
    // set.
    EXPECT_EQ(dc.textColor, 0u);
    EXPECT_FALSE(dc.transparent);
    EXPECT_EQ(dc.backColor, 0xC0C0C0u);
    ASSERT_EQ(toolkit.liveBrushes.count(brush), 1u);
    EXPECT_FALSE(toolkit.liveBrushes[brush].null);
    EXPECT_EQ(toolkit.liveBrushes[brush].color, 0xC0C0C0u);
    ASSERT_EQ(toolkit.liveFonts.size(), 1u);
    EXPECT_STREQ(toolkit.liveFonts.begin()->second.lfFaceName, "MS Shell Dlg");
    // In a Windows logical font a negative height asks for the character height, a positive one
    // for the cell height.
    EXPECT_EQ(toolkit.liveFonts.begin()->second.lfHeight, -11);
    EXPECT_FALSE(label.OnSetCursor());
}

TEST_F(ColorLabelTest, TransparentBeforeSetColorsPaintsNothingBehindItsText)
{
    // The flag is set first, so the SetColors below already makes a null brush.
    Bound().m_bTransparent = 1;
    label.SetColors(0xFF0000, 0);
    FakeDeviceContext dc;
    const ui::BrushHandle brush = label.OnCtlColor(dc);
    EXPECT_EQ(dc.textColor, 0xFF0000u);
    EXPECT_TRUE(dc.transparent);
    EXPECT_EQ(dc.backColor, 0xDEADu);  // the stored background is not used
    EXPECT_TRUE(toolkit.liveBrushes.at(brush).null);
    // The one redraw comes from SetColors; assigning the flag repaints nothing by itself.
    EXPECT_EQ(host.redraws, 1);
}

TEST_F(ColorLabelTest, TransparentAfterSetColorsKeepsTheSolidBrushUntilTheNextSetColors)
{
    Bound().SetColors(0xFFFFFF, 0x00FF00);
    label.m_bTransparent = 1;
    FakeDeviceContext dc;
    // The background mode follows the flag at once, but the brush is the solid one made by the
    // earlier SetColors.
    ui::BrushHandle brush = label.OnCtlColor(dc);
    EXPECT_TRUE(dc.transparent);
    EXPECT_FALSE(toolkit.liveBrushes.at(brush).null);
    EXPECT_EQ(toolkit.liveBrushes.at(brush).color, 0x00FF00u);

    label.SetColors(0xFFFFFF, 0x00FF00);
    brush = label.OnCtlColor(dc);
    EXPECT_TRUE(toolkit.liveBrushes.at(brush).null);
}

TEST_F(ColorLabelTest, RepeatedSetUpHoldsOneBrushAndOneFontAtATime)
{
    Bound();
    for (int i = 0; i < 5; ++i) {
        label.m_bTransparent = i % 2;
        label.SetColors(0x10 * i, 0x20 * i);
        label.SetFontStyle(10 + i, i % 2, false, true);
        // Checked in every round, so a brush or font that is replaced without being freed shows up
        // at once as a second live one.
        EXPECT_EQ(toolkit.liveBrushes.size(), 1u);
        EXPECT_EQ(toolkit.liveFonts.size(), 1u);
    }
    // Five rounds and the default the label makes for itself give six; the same holds for the
    // fonts.
    EXPECT_EQ(toolkit.brushesMade, 6);
    EXPECT_EQ(toolkit.fontsMade, 6);
    // The font applied last is the one alive.
    ASSERT_EQ(host.fonts.size(), 5u);
    EXPECT_EQ(toolkit.liveFonts.begin()->first, host.fonts.back());
}

TEST_F(ColorLabelTest, SetFontStyleChangesFourAttributesAndKeepsTheFace)
{
    Bound().SetFontStyle(14, true, false, true);
    const ui::LogFont& font = toolkit.liveFonts.at(host.fonts.at(0));
    EXPECT_EQ(font.lfHeight, 14);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfUnderline, 1);
    // The character set and the face are no arguments of SetFontStyle; they carry over from the
    // default font.
    EXPECT_EQ(font.lfCharSet, 204);
    EXPECT_STREQ(font.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(host.fontRedraws, std::vector<bool>{true});

    // The call replaces the font that the reference above points to, so that reference must not be
    // used from here on. All four attributes are set anew: bold and underline do not linger from
    // the first call.
    label.SetFontStyle(36, false, true, false);
    const ui::LogFont& next = toolkit.liveFonts.at(host.fonts.at(1));
    EXPECT_EQ(next.lfHeight, 36);
    EXPECT_EQ(next.lfWeight, 400);
    EXPECT_EQ(next.lfItalic, 1);
    EXPECT_EQ(next.lfUnderline, 0);
}

TEST_F(ColorLabelTest, ACursorShowsUntilItIsRemoved)
{
    label.SetCursorResource(136);
    EXPECT_TRUE(label.OnSetCursor());
    EXPECT_EQ(toolkit.cursor, FakeToolkit::CursorFor(136));

    label.SetCursorResource(0x10000);  // only the low 16 bits count: none
    // Cleared so that the cursor left by the first OnSetCursor cannot pass for one set by the
    // next.
    toolkit.cursor = 0;
    EXPECT_FALSE(label.OnSetCursor());
    EXPECT_EQ(toolkit.cursor, 0u);

    label.SetCursorResource(0x30088);  // low 16 bits 136
    EXPECT_EQ(toolkit.loadedCursors.back(), 136);
}

TEST(ColorLabelLife, DestructionFreesWhatTheLabelMade)
{
    // The toolkit stands outside the inner block so that it can be inspected after the label's
    // destructor has run. The label is never attached here: its setters work without a host too.
    FakeToolkit toolkit;
    {
        CColorLabel label(toolkit);
        label.SetColors(1, 2);
        label.SetFontStyle(14, true, true, true);
        label.SetCursorResource(136);
    }
    EXPECT_TRUE(toolkit.liveBrushes.empty());
    EXPECT_TRUE(toolkit.liveFonts.empty());
}
