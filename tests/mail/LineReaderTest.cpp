#include "mail/LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Hands out the given pieces, one per receive (cut to the room asked for), then a close.
class PiecesConnection final : public platform::Connection {
public:
    explicit PiecesConnection(std::vector<std::string> pieces) : m_pieces(pieces.begin(), pieces.end()) {}
    platform::ConnectResult Connect(const std::string&, std::uint16_t, int) override { return platform::ConnectResult::Connected; }
    bool SendAll(const char*, std::size_t, int) override { return true; }
    long Receive(char* buffer, std::size_t room, int) override
    {
        ++receives;
        if (m_pieces.empty())
            return 0;
        std::string& piece = m_pieces.front();
        const std::size_t count = std::min(room, piece.size());
        std::memcpy(buffer, piece.data(), count);
        piece.erase(0, count);
        if (piece.empty())
            m_pieces.pop_front();
        return static_cast<long>(count);
    }
    void Close() override {}
    bool IsOpen() const override { return true; }
    int LastError() const override { return 0; }
    int receives = 0;

private:
    std::deque<std::string> m_pieces;
};

// Reads every line until the close; the last entry is what the close left.
std::vector<std::string> ReadAll(const std::vector<std::string>& pieces, std::size_t bufferSize,
                                 CLineReader::LineEnd end = CLineReader::LineEnd::Lf)
{
    PiecesConnection connection(pieces);
    std::vector<char> buffer(bufferSize);
    CLineReader reader(buffer.data(), buffer.size(), end);
    std::vector<std::string> lines;
    std::string line;
    while (reader.ReadLine(connection, line, Deadline(1000)) == CLineReader::Result::Line)
        lines.push_back(line);
    lines.push_back("closed:" + line);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, LinesAcrossAndWithinPieces)
{
    EXPECT_EQ(ReadAll({"a\r\nb", "c\r", "\n\r\nd"}, 16), (Lines{"a", "bc", "", "closed:d"}));
    EXPECT_EQ(ReadAll({"x\ny\r\n"}, 16), (Lines{"x", "y", "closed:"}));
}

TEST(LineReader, WhereOnlyCrLfEndsALineALoneLineFeedIsText)
{
    const auto crlf = CLineReader::LineEnd::CrLf;
    EXPECT_EQ(ReadAll({"a\nb\r\n", "c\r", "\n"}, 16, crlf), (Lines{"a\nb", "c", "closed:"}));
    EXPECT_EQ(ReadAll({"\n\n\r\n"}, 16, crlf), (Lines{"\n\n", "closed:"}));
    // The CR that fills the buffer of a long line waits for its LF in the next receive.
    EXPECT_EQ(ReadAll({"0123456\r", "\nnext\r\n"}, 8, crlf), (Lines{"012345", "next", "closed:"}));
    EXPECT_EQ(ReadAll({"0123456\r", "x\r\nnext\r\n"}, 8, crlf), (Lines{"012345", "next", "closed:"}));
}

TEST(LineReader, KeepsBytesReceivedPastATextForTheNextLine)
{
    PiecesConnection connection({"+OK\r\n"});
    char buffer[8];
    CLineReader reader(buffer, sizeof buffer, CLineReader::LineEnd::CrLf);
    reader.Keep("-ERR x\r\nmore", 13);  // no more than the buffer holds
    ASSERT_EQ(reader.PendingSize(), 8u);
    std::string line;
    ASSERT_EQ(reader.ReadLine(connection, line, Deadline(1000)), CLineReader::Result::Line);
    EXPECT_EQ(line, "-ERR x");
    reader.Consume(1);
    EXPECT_EQ(std::string(reader.Pending(), reader.PendingSize()), "");
}

// What a caller took of the pending bytes and gives back comes before the rest of them.
TEST(LineReader, BytesGivenBackGoBeforeThoseStillPending)
{
    PiecesConnection connection({"one\r\ntext.\r\nnext\r\n"});
    char buffer[32];
    CLineReader reader(buffer, sizeof buffer, CLineReader::LineEnd::CrLf);
    std::string line;
    ASSERT_EQ(reader.ReadLine(connection, line, Deadline(1000)), CLineReader::Result::Line);
    const std::string taken(reader.Pending(), 9);  // "text.\r\nne"
    reader.Consume(taken.size());
    reader.Keep(taken.data() + 7, 2);  // "ne": past the text's end
    ASSERT_EQ(reader.ReadLine(connection, line, Deadline(1000)), CLineReader::Result::Line);
    EXPECT_EQ(line, "next");
}

TEST(LineReader, LineLongerThanTheBuffer)
{
    // 8-byte buffer: a long line keeps its first 6 bytes, the rest up to its end is dropped.
    EXPECT_EQ(ReadAll({"0123456789abcdef\r\nnext\r\n"}, 8), (Lines{"012345", "next", "closed:"}));
    // The CR fills the buffer and its LF comes with the next receive.
    EXPECT_EQ(ReadAll({"0123456\r", "\nnext\r\n"}, 8), (Lines{"012345", "next", "closed:"}));
    // A line that just fits with its CR LF.
    EXPECT_EQ(ReadAll({"012345\r\n", "z\r\n"}, 8), (Lines{"012345", "z", "closed:"}));
    // Cut off by the close in the middle of a long line.
    EXPECT_EQ(ReadAll({"0123456789"}, 8), (Lines{"closed:012345"}));
}

TEST(LineReader, KeepsWhatFollowsALineForTheNextRead)
{
    PiecesConnection connection({"one\r\ntwo\r\n"});
    char buffer[32];
    CLineReader reader(buffer, sizeof buffer, CLineReader::LineEnd::Lf);
    std::string line;
    ASSERT_EQ(reader.ReadLine(connection, line, Deadline(1000)), CLineReader::Result::Line);
    ASSERT_EQ(reader.ReadLine(connection, line, Deadline(1000)), CLineReader::Result::Line);
    EXPECT_EQ(line, "two");
    EXPECT_EQ(connection.receives, 1);
}

}  // namespace
