/*
 * Drives a picture that swaps between a normal and a hot bitmap on mouse moves, with the mouse
 * capture as its only memory of which one is due. A move takes the capture and shows the hot
 * bitmap if the program is active, the control has an owner and it does not hold the capture yet;
 * otherwise the normal one is shown. Both bitmaps live as long as the picture.
 */
#include "controls/HoverBitmap.h"

#include <gtest/gtest.h>

#include "fakes/FakeControlHost.h"
#include "fakes/FakeToolkit.h"

class HoverBitmapTest : public ::testing::Test {
protected:
    HoverBitmapTest() : host(capture) { picture.Attach(&host); }

    FakeToolkit toolkit;
    FakeCapture capture;
    FakeControlHost host;
    CHoverBitmap picture{toolkit};
    // These are the handles the fake toolkit gives for the two resource numbers the picture loads
    // itself.
    const ui::BitmapHandle normal = FakeToolkit::BitmapFor(133);
    const ui::BitmapHandle hot = FakeToolkit::BitmapFor(135);
};

TEST_F(HoverBitmapTest, LoadsBothBitmapsAtConstruction)
{
    EXPECT_EQ(toolkit.loadedBitmaps, (std::vector<int>{133, 135}));
    EXPECT_TRUE(host.images.empty());  // the template's own bitmap shows until the first move
}

TEST_F(HoverBitmapTest, InAnInactiveProgramAMoveShowsTheNormalBitmapWithoutCapture)
{
    toolkit.activeWindow = false;
    picture.OnMouseMove();
    // The second move gives the same result as the first: without the capture being taken there is
    // nothing to alternate.
    picture.OnMouseMove();
    EXPECT_EQ(host.images, (std::vector<ui::BitmapHandle>{normal, normal}));
    EXPECT_FALSE(host.HasCapture());
}

TEST_F(HoverBitmapTest, MovesAlternateBetweenTakingAndReleasingTheCapture)
{
    picture.OnMouseMove();
    EXPECT_TRUE(host.HasCapture());
    EXPECT_EQ(host.images.back(), hot);
    picture.OnMouseMove();  // inside or outside: the capture holder gets every move
    EXPECT_FALSE(host.HasCapture());
    EXPECT_EQ(host.images.back(), normal);
    picture.OnMouseMove();
    // Three moves give hot, normal, hot: each move turns round what the one before it did to the
    // capture.
    EXPECT_EQ(host.images, (std::vector<ui::BitmapHandle>{hot, normal, hot}));
}

TEST_F(HoverBitmapTest, WithoutAnOwnerOrWithTheCaptureElsewhereItStaysNormal)
{
    host.hasOwner = false;
    picture.OnMouseMove();
    EXPECT_EQ(host.images.back(), normal);
    EXPECT_FALSE(host.HasCapture());

    host.hasOwner = true;
    // The second host shares the FakeCapture, so its SetCapture makes HasCapture false for the
    // picture's own host.
    FakeControlHost other(capture, 0x3000);
    other.SetCapture();
    picture.OnMouseMove();  // not this control's capture: it takes it
    EXPECT_TRUE(host.HasCapture());
    EXPECT_EQ(host.images.back(), hot);
}

TEST_F(HoverBitmapTest, ThePointingHandShowsOverEitherBitmap)
{
    EXPECT_TRUE(picture.OnSetCursor());
    // This move switches to the hot bitmap, so the two cursor messages cover both states.
    picture.OnMouseMove();
    EXPECT_TRUE(picture.OnSetCursor());
    EXPECT_EQ(toolkit.cursor, FakeToolkit::CursorFor(136));
    EXPECT_EQ(toolkit.cursorsSet, 2);
    EXPECT_EQ(toolkit.loadedCursors, (std::vector<int>{136, 136}));  // loaded at every message
}

TEST(HoverBitmapLife, DestructionDeletesBothBitmaps)
{
    // The toolkit outlives the block below, so the deletions made by the destructor can still be
    // read.
    FakeToolkit toolkit;
    { CHoverBitmap picture(toolkit); }
    EXPECT_EQ(toolkit.deletedBitmaps,
              (std::vector<ui::BitmapHandle>{FakeToolkit::BitmapFor(133), FakeToolkit::BitmapFor(135)}));
}
