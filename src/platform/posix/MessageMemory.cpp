/*
 * Supplies the heap-based message memory, owned by the caller.
 */
#include "platform/MessageMemory.h"

namespace platform {

std::unique_ptr<MessageMemory> CreateMessageMemory(std::size_t most) { return std::make_unique<HeapMessageMemory>(most); }

}  // namespace platform
