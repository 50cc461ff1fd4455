// Bytes read as the numbers they spell, whatever the processor's own byte
// order: sort keys compared as integers must order as their bytes do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gambix {

// Eight bytes as one big-endian integer: the first byte is the most
// significant, so integers compare as the bytes do.
inline std::uint64_t bigEndianWord(const char* bytes) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k) value = (value << 8) | static_cast<unsigned char>(bytes[k]);
    return value;
}

}  // namespace gambix
