#include "base/ByteSearch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// At every place of ranges long enough to be searched in whole blocks and in single bytes,
// before, inside and after a block's bounds, and past the range's end (a byte there is
// never found).
TEST(ByteSearch, FindsTheFirstOfItsBytesAtEveryPlaceAndNothingPastTheEnd)
{
    for (const char wanted : {'\r', '\n', '\xff'}) {
        for (std::size_t length = 0; length <= 50; ++length) {
            std::string bytes(length, 'x');
            bytes += std::string(20, wanted);  // beyond the range
            const char* from = bytes.data();
            const char* to = from + length;
            EXPECT_EQ(FindByte(from, to, wanted), to) << "length " << length;
            EXPECT_EQ(FindEitherByte(from, to, 'y', wanted), to) << "length " << length;
            for (std::size_t at = 0; at < length; ++at) {
                bytes[at] = wanted;
                if (at + 3 < length)
                    bytes[at + 3] = wanted;  // a later one does not count
                EXPECT_EQ(FindByte(from, to, wanted) - from, static_cast<std::ptrdiff_t>(at)) << "length " << length;
                EXPECT_EQ(FindEitherByte(from, to, '\xff', wanted) - from, static_cast<std::ptrdiff_t>(at)) << "length " << length;
                bytes.replace(0, length, length, 'x');
            }
        }
    }
}

// Of two bytes, whichever comes first.
TEST(ByteSearch, FindsWhicheverOfTwoBytesComesFirst)
{
    const std::string text = std::string(37, 'a') + "\n" + std::string(5, 'b') + "\r\n";
    const char* const end = text.data() + text.size();
    EXPECT_EQ(FindEitherByte(text.data(), end, '\r', '\n') - text.data(), 37);
    EXPECT_EQ(FindEitherByte(text.data() + 38, end, '\r', '\n') - text.data(), 43);
    EXPECT_EQ(FindByte(text.data(), end, '\r') - text.data(), 43);
}
