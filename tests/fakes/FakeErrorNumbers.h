#pragma once
// The OS error numbers that the fake connections leave, the ones the platform's own
// streams would: Winsock's on Windows, errno's elsewhere.
#ifdef _WIN32
constexpr int kConnectionRefused = 10061;  // WSAECONNREFUSED
constexpr int kNotConnected = 10057;       // WSAENOTCONN
#else
constexpr int kConnectionRefused = 111;    // ECONNREFUSED
constexpr int kNotConnected = 107;         // ENOTCONN
#endif
