#include "platform/MessageMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Bytes that tell each position apart, so that a block moved or copied wrongly shows.
char Pattern(std::size_t at) { return static_cast<char>(at * 7 + at / 4093); }

}  // namespace

// The growth of a forwarded text's room: 4 MB doubled up to 32 MB, what was written kept
// at every step; more than the block was made for is refused and leaves it as it was.
TEST(MessageMemory, GrowsKeepingItsBytesUpToItsMost)
{
    const std::size_t most = 32 * kMiB + 100;
    const auto memory = platform::CreateMessageMemory(most);
    std::size_t size = 4 * kMiB;
    char* block = memory->Resize(size);
    ASSERT_NE(block, nullptr);
    for (std::size_t at = 0; at < size; ++at)
        block[at] = Pattern(at);
    while (size < 32 * kMiB) {
        const std::size_t larger = 2 * size;
        block = memory->Resize(larger);
        ASSERT_NE(block, nullptr);
        for (std::size_t at = 0; at < size; ++at)
            ASSERT_EQ(block[at], Pattern(at)) << "at " << at << " after growing to " << larger;
        for (std::size_t at = size; at < larger; ++at)
            block[at] = Pattern(at);
        size = larger;
    }
    EXPECT_EQ(memory->Resize(most + 1), nullptr);
    block = memory->Resize(most);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[size - 1], Pattern(size - 1));
    EXPECT_EQ(memory->Resize(0), nullptr);
}
