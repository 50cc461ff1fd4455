// The positions of one byte value among up to 64 bytes, as a bit mask: bit
// i is set when p[i] is that byte. For LF (newlineMask): This is how TextReader finds line ends:
// one mask serves every line that ends within its 64 bytes, with no call and no branch that depends
// on the length of a line.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gambix {

inline std::uint64_t byteMask(const char* p, std::size_t n, char c) {
#if defined(__SSE2__)
    if (n >= 64) {
        const __m128i lf = _mm_set1_epi8(c);
        auto part = [&](int i) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            return static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))));
        };
        return part(0) | (part(1) << 16) | (part(2) << 32) | (part(3) << 48);
    }
#endif
    std::uint64_t mask = 0;
    const std::size_t m = n < 64 ? n : 64;
    for (std::size_t i = 0; i < m; ++i) mask |= static_cast<std::uint64_t>(p[i] == c) << i;
    return mask;
}

inline std::uint64_t newlineMask(const char* p, std::size_t n) { return byteMask(p, n, '\n'); }

}  // namespace gambix
