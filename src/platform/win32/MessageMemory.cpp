// A message's block in address space of its own: reserved whole at once, committed page
// by page as the block grows, released whole. The heap would move a grown block, copying
// it while both the old and the new one are held.
#include "platform/MessageMemory.h"

#include <windows.h>

namespace platform {

namespace {

class ReservedMessageMemory final : public MessageMemory {
public:
    explicit ReservedMessageMemory(std::size_t most)
        : m_most(most), m_base(static_cast<char*>(::VirtualAlloc(nullptr, most, MEM_RESERVE, PAGE_NOACCESS)))
    {
    }
    ~ReservedMessageMemory() override
    {
        if (m_base != nullptr)
            ::VirtualFree(m_base, 0, MEM_RELEASE);
    }
    ReservedMessageMemory(const ReservedMessageMemory&) = delete;
    ReservedMessageMemory& operator=(const ReservedMessageMemory&) = delete;

    char* Resize(std::size_t bytes) override
    {
        if (m_base == nullptr || bytes == 0 || bytes > m_most)
            return nullptr;
        // Pages already committed stay so; a smaller size keeps them for a larger one.
        if (bytes > m_committed) {
            if (::VirtualAlloc(m_base + m_committed, bytes - m_committed, MEM_COMMIT, PAGE_READWRITE) == nullptr)
                return nullptr;
            m_committed = bytes;
        }
        return m_base;
    }

private:
    std::size_t m_most;
    char* m_base;
    std::size_t m_committed = 0;
};

}  // namespace

std::unique_ptr<MessageMemory> CreateMessageMemory(std::size_t most)
{
    return std::make_unique<ReservedMessageMemory>(most);
}

}  // namespace platform
