#pragma once
// Searches of a whole message text for its line breaks, sixteen bytes at a time where the
// processor compares that many at once. The C library's memchr goes byte by byte on some
// systems (Wine's msvcrt among them), where scanning a large text so took longer than
// receiving it.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first byte in [from, to) that is a or b; to when there is none.
inline const char* FindEitherByte(const char* from, const char* to, char a, char b)
{
#if defined(__SSE2__)
    const __m128i as = _mm_set1_epi8(a);
    const __m128i bs = _mm_set1_epi8(b);
    for (; to - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, as), _mm_cmpeq_epi8(bytes, bs)));
        if (found != 0)
            return from + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    for (; from < to; ++from)
        if (*from == a || *from == b)
            return from;
    return to;
}

// The first byte in [from, to) that is a; to when there is none.
inline const char* FindByte(const char* from, const char* to, char a) { return FindEitherByte(from, to, a, a); }
