/*
 * Feeds a scanner with server text cut into pieces and checks where it finds the end line, a lone
 * dot between CR LF pairs. The table supplies the pieces, the index of the piece that should
 * complete the end line and the offset inside it; one parameterised test runs them all, and a last
 * test covers a scanner that is already done.
 */
#include "mail/EndLineScanner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct ScanCase {
    const char* name;
    std::vector<std::string> pieces;  // the text after the status line, as it arrives
    int endPiece;                     // index of the piece that completes the end line, -1 for none
    std::size_t endOffset;            // bytes of that piece up to the end line's LF
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class EndLineScannerCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(EndLineScannerCases, FindsTheEndLineOnlyAtALineStart)
{
    const ScanCase& c = GetParam();
    EndLineScanner scanner;
    int found = -1;
    std::size_t offset = 0;
    // One scanner sees all pieces in order, since it must remember across calls how much of the
    // end line has matched. The loop stops at the first hit, because later calls report nothing.
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
        const std::size_t used = scanner.Feed(c.pieces[i].data(), c.pieces[i].size());
        if (used != EndLineScanner::npos) {
            found = static_cast<int>(i);
            offset = used;
            break;
        }
    }
    EXPECT_EQ(found, c.endPiece);
    // With no end expected there is no offset to compare; the index of -1 has already been
    // checked.
    if (c.endPiece >= 0) {
        EXPECT_EQ(offset, c.endOffset);
    }
    EXPECT_EQ(scanner.Done(), c.endPiece >= 0);
}

// The offset counts only bytes of the last piece. "Hi\r\n." followed by "\r\n" gives 2, not 7,
// while "Hi\r\n.\r\n+OK\r\n" in one piece gives 7 and leaves the reply after it unread. The start
// of the text counts as a line start, so ".\r\n" alone ends it at 3.
const ScanCase kScanCases[] = {
    {"EmptyText", {".\r\n"}, 0, 3},
    {"OneLine", {"Hi\r\n.\r\n"}, 0, 7},
    {"BytesAfterTheEndLine", {"Hi\r\n.\r\n+OK\r\n"}, 0, 7},
    {"SplitBeforeTheDot", {"Hi\r\n", ".\r\n"}, 1, 3},
    {"SplitAfterTheDot", {"Hi\r\n.", "\r\n"}, 1, 2},
    {"SplitBetweenCrAndLf", {"Hi\r\n.\r", "\n"}, 1, 1},
    {"SplitInsideTheFirstCrLf", {"Hi\r", "\n.\r\n"}, 1, 4},
    {"OneByteAtATime", {"H", "\r", "\n", ".", "\r", "\n"}, 5, 1},
    {"StuffedDotIsNotTheEnd", {"..\r\n", "..x\r\n"}, -1, 0},
    {"StuffedDotThenTheEnd", {"A\r\n..x", "yz\r\n.\r\n"}, 1, 7},
    {"DotInsideALine", {"a.\r\n"}, -1, 0},
    {"DotWithoutCrLfBefore", {"a\n.\r\n"}, -1, 0},
    {"LoneLfIsNotALineEnd", {"a\r\n.\n"}, -1, 0},
    {"DoubledCrBeforeTheEnd", {"a\r\r\n.\r\n"}, 0, 7},
    {"DotCrCrLf", {"a\r\n.\r\r\n"}, -1, 0},
    {"NoEndYet", {"Subject: x\r\n\r\nbody"}, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(EndLineScanner, EndLineScannerCases, ::testing::ValuesIn(kScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndLineScanner, StaysDoneAndScansNothingMore)
{
    EndLineScanner scanner;
    ASSERT_EQ(scanner.Feed(".\r\n", 3), 3u);
    // This input holds a complete end line, so the missing hit comes from the finished state and
    // not from the text.
    EXPECT_EQ(scanner.Feed("x\r\n.\r\n", 6), EndLineScanner::npos);
    EXPECT_TRUE(scanner.Done());
}

}  // namespace
