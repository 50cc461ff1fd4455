// How many times one byte value occurs in a run of bytes. Counted 16 bytes
// at a time with SSE2 where the build has it: a compare gives 0xff for each
// match, which is subtracted from per-lane counters (so each adds one), and
// the lanes are summed with psadbw before they can overflow. The program
// is built for plain x86-64, where std::popcount of a byte mask is a call
// into libgcc.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gambix {

inline std::size_t countByte(const char* p, std::size_t n, char c) {
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    while (n - i >= 16) {
        // At most 255 blocks per round: a lane counts up to 255.
        const std::size_t blocks = (n - i) / 16 < 255 ? (n - i) / 16 : 255;
        __m128i lanes = zero;
        for (std::size_t b = 0; b < blocks; ++b, i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; i < n; ++i) count += p[i] == c ? 1 : 0;
    return count;
}

}  // namespace gambix
