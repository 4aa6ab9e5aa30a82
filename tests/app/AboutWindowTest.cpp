// The About face of the main window: its template, the label appearance, the gradient,
// the minimised picture and the clickable controls.
#include "app/BuildConstants.h"
#include "app/ShellFixture.h"

namespace {

using Events = std::vector<std::string>;

// A colour holds its blue in bits 16 to 23, above green and red, so 0x007F0000 gives 127.
unsigned BlueOf(ui::Color color) { return (color >> 16) & 0xFF; }

}  // namespace

// The expected values fit 255 minus 255 * row / rows, with that quotient rounded to the nearest
// whole number and halves going up. The first row is full blue, and the last stops short of black.
TEST(GradientRows, FollowTheRoundedScale)
{
    EXPECT_EQ(GradientRowColor(0, 1), 0x00FF0000u);
    EXPECT_EQ(GradientRowColor(1, 2), 0x007F0000u);
    // Rows picked to tell rounding from truncation: row 2 gives 2.55, which rounds to 3 and leaves
    // 252, where cutting it off would leave 253. Row 100 is the tie: 127.5 goes up to 128 and
    // leaves 127.
    const int rows200[][2] = {{0, 255}, {1, 254}, {2, 252}, {3, 251}, {100, 127}, {198, 3}, {199, 1}};
    for (const auto& row : rows200)
        EXPECT_EQ(BlueOf(GradientRowColor(row[0], 200)), static_cast<unsigned>(row[1])) << row[0];
    EXPECT_EQ(GradientRowColor(5, 200) & 0xFFFF, 0u);  // no red, no green
}

using AboutWindow = ShellFixture;

// One window height with the picture it must give. blues needs exactly height entries, because its
// size is also the number of fills the test demands.
struct PaintCase {
    int height;
    std::vector<unsigned> blues;  // expected blue of every row
};

// OnPaint is called directly for three tiny heights, small enough to list every row. With three
// rows the blue falls by 85 a row: 255, 170, 85.
TEST_F(AboutWindow, PaintsOneRowPerFillOffScreenAndCopiesOnce)
{
    const PaintCase cases[] = {{1, {255}}, {2, {255, 127}}, {3, {255, 170, 85}}};
    for (const PaintCase& c : cases) {
        // Drops the previous case's record, so that paints[0] below is the paint of this case.
        window.paints.clear();
        window.clientRect = {0, 0, 40, c.height};
        EXPECT_TRUE(dlg.OnPaint());
        ASSERT_EQ(window.paints.size(), 1u);
        const FakeWindowHost::Paint& paint = window.paints[0];
        EXPECT_EQ(paint.imageSize.cx, 40);
        EXPECT_EQ(paint.imageSize.cy, c.height);
        ASSERT_EQ(paint.fills.size(), c.blues.size());
        for (std::size_t y = 0; y < c.blues.size(); ++y) {
            // A rectangle's bottom is one past its last row, so row y spans y to y + 1 and
            // neighbouring fills neither overlap nor leave a gap.
            EXPECT_EQ(paint.fills[y].first, (ui::Rect{0, static_cast<int>(y), 40, static_cast<int>(y) + 1}));
            EXPECT_EQ(paint.fills[y].second, c.blues[y] << 16);
        }
        ASSERT_EQ(paint.copies.size(), 1u);
        EXPECT_EQ(paint.copies[0].cx, 40);
        EXPECT_EQ(paint.copies[0].cy, c.height);
        // The painting ends when its context is destroyed, so this shows that OnPaint did not keep
        // the context beyond the call.
        EXPECT_TRUE(paint.ended);
        EXPECT_FALSE(paint.erasedIconBackground);
    }
}

// The same painting at a realistic size, checked at the rounding tie (row 100) and at the last
// row, whose blue is 1 and not 0.
TEST_F(AboutWindow, PaintsTwoHundredRows)
{
    window.clientRect = {0, 0, 351, 200};
    dlg.OnPaint();
    const auto& fills = window.paints.at(0).fills;
    ASSERT_EQ(fills.size(), 200u);
    EXPECT_EQ(BlueOf(fills[100].second), 127u);
    EXPECT_EQ(BlueOf(fills[199].second), 1u);
    EXPECT_EQ(fills[199].first, (ui::Rect{0, 199, 351, 200}));
}

// An empty client area still begins one paint, but no off-screen image is made for it, so there is
// nothing to fill or copy.
TEST_F(AboutWindow, WithNoClientAreaFillsAndCopiesNothing)
{
    window.clientRect = {0, 0, 0, 0};
    dlg.OnPaint();
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_EQ(window.paints[0].imagesMade, 0);
    EXPECT_TRUE(window.paints[0].fills.empty());
    EXPECT_TRUE(window.paints[0].copies.empty());
}

// Start comes first because the dialog draws an icon it already holds. The fake host's icon
// handles equal the resource ids, which is why the handle is compared with IDR_MAIL_ICON.
TEST_F(AboutWindow, MinimisedDrawsTheIconItHoldsInTheMiddle)
{
    Start();
    window.iconic = true;
    window.clientRect = {0, 0, 351, 201};
    dlg.OnPaint();
    ASSERT_EQ(window.paints.size(), 1u);
    const FakeWindowHost::Paint& paint = window.paints[0];
    EXPECT_TRUE(paint.erasedIconBackground);
    EXPECT_EQ(paint.iconPositions, (std::vector<std::pair<int, int>>{{160, 85}}));  // (351-32+1)/2, (201-32+1)/2
    EXPECT_EQ(paint.icons, std::vector<ui::IconHandle>{IDR_MAIL_ICON});
    EXPECT_TRUE(paint.fills.empty());
    EXPECT_TRUE(paint.ended);

    window.clientRect = {0, 0, 20, 10};  // smaller than the icon: the division truncates
    dlg.OnPaint();
    // Index 1, since the first paint is still recorded. (20-32+1)/2 is -11/2, truncated to -5, and
    // (10-32+1)/2 is -21/2, truncated to -10; rounding down would give -6 and -11.
    EXPECT_EQ(window.paints[1].iconPositions, (std::vector<std::pair<int, int>>{{-5, -10}}));
}

TEST_F(AboutWindow, SetsUpTheLabelsRowByRow)
{
    Start();
    const Events labelCalls(std::find(window.events.begin(), window.events.end(), "SetWindowText Quillbox 2.0") + 1,
                            std::find(window.events.begin(), window.events.end(), "Sockets Startup"));
    // The numbers after CreateFont are size, weight, italic and underline, so the title's 1 0 is
    // italic and the link's 0 1 underlined. Each old brush or font is deleted before its
    // replacement is created, and the comparison is exact: an extra, missing or reordered call
    // fails.
    const Events expected = {
        // title: transparent, 36 bold italic
        "DeleteBrush", "CreateNullBrush", "DeleteFont", "CreateFont 36 700 1 0",
        // source link: transparent, 14 bold underlined, hand
        "DeleteBrush", "CreateNullBrush", "DeleteFont", "CreateFont 14 700 0 1", "LoadCursor 136",
        // close: white on a solid blue brush, 14 bold, hand
        "DeleteBrush", "CreateSolidBrush FF0000", "DeleteFont", "CreateFont 14 700 0 0", "LoadCursor 136",
        // notice: transparent, 14 bold
        "DeleteBrush", "CreateNullBrush", "DeleteFont", "CreateFont 14 700 0 0",
    };
    EXPECT_EQ(labelCalls, expected);
    // Each label repainted once for its colours and got its font with a redraw.
    for (int id : {1009, 1010, 1011, 1012}) {
        const FakeControlHost& host = *window.controlHosts.at(id);
        EXPECT_EQ(host.redraws, 1) << id;
        ASSERT_EQ(host.fonts.size(), 1u) << id;
        // The font a label was given must still exist: handing over the handle before the delete
        // and create pair would leave the label with a dead one.
        EXPECT_EQ(toolkit.liveFonts.count(host.fonts[0]), 1u) << id;
        EXPECT_EQ(host.fontRedraws, std::vector<bool>{true}) << id;
    }
}

// Asks each label what the window system would ask when drawing it and when the pointer is over
// it, and compares the colours, the brush and the cursor.
TEST_F(AboutWindow, TheLabelsAnswerTheirColourQueriesAndCursors)
{
    Start();
    struct Expected {
        int id;
        ui::Color text;
        bool transparent;
        bool hand;
    };
    for (const Expected& e : {Expected{1009, 0xFF0000, true, false}, Expected{1010, 0xFF0000, true, true},
                              Expected{1011, 0xFFFFFF, false, true}, Expected{1012, 0xFF0000, true, false}}) {
        ui::Control& label = *window.controls.at(e.id);
        FakeDeviceContext dc;
        const ui::BrushHandle brush = label.OnCtlColor(dc);
        EXPECT_EQ(dc.textColor, e.text) << e.id;
        EXPECT_EQ(dc.transparent, e.transparent) << e.id;
        // Must hold before the lookup below, which needs a brush that has not been deleted.
        ASSERT_EQ(toolkit.liveBrushes.count(brush), 1u) << e.id;
        const FakeToolkit::Brush& made = toolkit.liveBrushes.at(brush);
        EXPECT_EQ(made.null, e.transparent) << e.id;
        // Only the solid label has a background colour to compare; the others return a null brush,
        // which paints nothing.
        if (!e.transparent) {
            EXPECT_EQ(dc.backColor, 0xFF0000u);
            EXPECT_EQ(made.color, 0xFF0000u);
        }
        // Cleared for each label, so that a hand left by the previous one cannot pass for this
        // one's. A label without a hand must return false and leave the 0 in place.
        toolkit.cursor = 0;
        EXPECT_EQ(label.OnSetCursor(), e.hand) << e.id;
        EXPECT_EQ(toolkit.cursor, e.hand ? FakeToolkit::CursorFor(136) : 0) << e.id;
    }
}

// The second argument is the notification code, 0 for a click. The two links must reach the
// desktop in the order clicked, each with its own show value, and closing only hides the window.
TEST_F(AboutWindow, TheThreeClickableControlsAct)
{
    EXPECT_TRUE(dlg.OnCommand(IDC_HOME_PICTURE, 0));
    EXPECT_TRUE(dlg.OnCommand(IDC_SOURCE_LINK, 0));
    EXPECT_EQ(desktop.calls, (std::vector<FakeDesktop::Call>{{FakeDesktop::Call::Open, HOME_PAGE_URL, 3},
                                                              {FakeDesktop::Call::Open, SOURCE_ARCHIVE_URL, 6}}));
    EXPECT_TRUE(dlg.OnCommand(IDC_CLOSE, 0));
    EXPECT_EQ(window.shows, std::vector<bool>{false});
    EXPECT_TRUE(window.endResults.empty());  // the program goes on in the tray
}

// False means the command was not handled here and is left to the default handling.
TEST_F(AboutWindow, TheTitleTheNoticeAndOtherNotificationsDoNothing)
{
    EXPECT_FALSE(dlg.OnCommand(IDC_TITLE, 0));
    EXPECT_FALSE(dlg.OnCommand(IDC_NOTICE, 0));
    EXPECT_FALSE(dlg.OnCommand(IDC_CLOSE, 1));  // a double click, not a click
    // Enter and Esc keep the default handling, which ends the dialog.
    EXPECT_FALSE(dlg.OnCommand(ui::ID_OK, 0));
    EXPECT_FALSE(dlg.OnCommand(ui::ID_CANCEL, 0));
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(window.shows.empty());
}

TEST(AboutLinks, TheArchiveLivesOnTheHomeSite)
{
    const std::string home = HOME_PAGE_URL;
    const std::string archive = SOURCE_ARCHIVE_URL;
    ASSERT_GT(archive.size(), home.size() + 1);
    // The slash is part of the comparison, so an address that merely begins with the same letters
    // as the home page does not pass.
    EXPECT_EQ(archive.substr(0, home.size() + 1), home + "/");
    EXPECT_EQ(archive.substr(archive.size() - 4), ".zip");
}

// Reads the template from a dialog that was never attached to a window or started. The fakes are
// declared before dlg and so are destroyed after it.
TEST(MainDlgTemplate, DescribesTheCaptionlessWindowAndItsFiveControls)
{
    FakeToolkit toolkit;
    FakeClock clock;
    FakeDesktop desktop;
    FakeProfile profile;
    FakeSecretProtector secrets;
    std::vector<std::string> events;
    LoggingSockets sockets(events);
    CMainDlg dlg(MainDlgServices{clock, desktop, sockets, profile, secrets, platform::SystemFiles(), toolkit, {}, true});
    const ui::DialogTemplate& t = dlg.Template();
    EXPECT_EQ(t.id, 102);
    EXPECT_EQ(t.cx, 234);
    EXPECT_EQ(t.cy, 124);
    EXPECT_EQ(t.style, 0x900008C0u);
    EXPECT_EQ(t.exStyle, 0x00040000u);
    EXPECT_EQ(t.caption, "");
    EXPECT_EQ(t.fontFace, "MS Sans Serif");
    EXPECT_EQ(t.fontPoints, 8);

    struct Row {
        int id;
        int x, y, cx, cy;
        std::uint32_t style, exStyle;
        std::string text;
    };
    // Listed in template order, as the loop compares by index. The layout keeps a margin of 7: 68
    // + 159 and 172 + 55 both end at 227, which is 234 - 7, and 98 + 19 ends at 117, which is 124
    // - 7. A change of the dialog's size therefore touches these rows too.
    const Row rows[] = {
        {1004, 7, 7, 58, 58, 0x5000030E, 1, ""},
        {1009, 68, 7, 159, 29, 0x50020201, 0, "Quillbox 2.3"},
        {1010, 68, 41, 159, 12, 0x50020301, 0, "Получить исходный код"},
        {1011, 172, 98, 55, 19, 0x50020301, 1, "Закрыть"},
        {1012, 7, 98, 155, 19, 0x50020200, 0, NOTICE_LINE},
    };
    // Stops the test here on a wrong count, because the loop indexes five controls.
    ASSERT_EQ(t.controls.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const ui::ControlTemplate& c = t.controls[i];
        const Row& r = rows[i];
        EXPECT_EQ(c.id, r.id);
        EXPECT_EQ(c.kind, ui::ControlKind::Static);
        EXPECT_EQ((std::vector<int>{c.x, c.y, c.cx, c.cy}), (std::vector<int>{r.x, r.y, r.cx, r.cy})) << r.id;
        EXPECT_EQ(c.style, r.style) << r.id;
        EXPECT_EQ(c.exStyle, r.exStyle) << r.id;
        EXPECT_EQ(c.text, r.text) << r.id;
    }
    EXPECT_EQ(t.controls[0].image, 133);
}
