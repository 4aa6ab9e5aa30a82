#pragma once
// The memory of one message's text, which grows while the text arrives. Growing keeps
// what the block holds; where the OS lets it, the block keeps its place too, so that its
// bytes are not copied and memory never holds the text twice while it grows.
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>

namespace platform {

class MessageMemory {
public:
    virtual ~MessageMemory() = default;

    // Makes the block bytes long (not 0), keeping what it holds, and gives its start;
    // nullptr, the block unchanged, when that is more than the block was made for or the
    // memory is not there. Bytes not written yet may hold anything.
    virtual char* Resize(std::size_t bytes) = 0;
};

// A block of the C heap, grown by std::realloc (which, with glibc, moves a large block's
// pages rather than its bytes).
class HeapMessageMemory : public MessageMemory {
public:
    explicit HeapMessageMemory(std::size_t most) : m_most(most) {}
    ~HeapMessageMemory() override { std::free(m_data); }
    HeapMessageMemory(const HeapMessageMemory&) = delete;
    HeapMessageMemory& operator=(const HeapMessageMemory&) = delete;

    char* Resize(std::size_t bytes) override
    {
        if (bytes == 0 || bytes > m_most)
            return nullptr;
        void* moved = std::realloc(m_data, bytes);
        if (moved == nullptr)
            return nullptr;
        m_data = static_cast<char*>(moved);
        return m_data;
    }

private:
    std::size_t m_most;
    char* m_data = nullptr;
};

// A block of at most most bytes, as this OS grows one best: on Windows the address space
// for all of them is reserved at once and its pages committed as the block grows (the
// heap would copy the block to a larger one); elsewhere the C heap.
std::unique_ptr<MessageMemory> CreateMessageMemory(std::size_t most);

using MessageMemoryFactory = std::function<std::unique_ptr<MessageMemory>(std::size_t most)>;

}  // namespace platform
