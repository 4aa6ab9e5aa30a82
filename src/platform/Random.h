#pragma once
// Random bytes from the OS, fit for secrets (a sign-in's PKCE verifier and its state).
#include <cstddef>
#include <string>

namespace platform {

// count bytes, or false when the OS gave none.
bool RandomBytes(std::size_t count, std::string& bytes);

}  // namespace platform
