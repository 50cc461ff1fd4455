/*
 * Recognises a compressed format by comparing leading bytes with fixed signatures. fileCompression
 * reads just those bytes through a descriptor of its own and leaves the decision to compressionOf,
 * which works on memory alone.
 */
#include "platform/compression.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/descriptor_io.h"

namespace gambix::platform {

namespace {

bool startsWith(std::span<const unsigned char> bytes, std::span<const unsigned char> signature) {
    // The size test must come first, since std::equal reads as many bytes as the signature has.
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

Compression compressionOf(std::span<const unsigned char> firstBytes) {
    static constexpr std::array<unsigned char, 2> gzip{0x1F, 0x8B};
    static constexpr std::array<unsigned char, 6> xz{0xFD, '7', 'z', 'X', 'Z', 0x00};
    static constexpr std::array<unsigned char, 4> zstd{0x28, 0xB5, 0x2F, 0xFD};
    if (startsWith(firstBytes, gzip)) return Compression::gzip;
    if (startsWith(firstBytes, xz)) return Compression::xz;
    if (startsWith(firstBytes, zstd)) return Compression::zstd;
    // A zstd stream may open with a skippable frame (magic 0x184D2A5?,
    // little-endian), as parallel compressors write.
    if (firstBytes.size() >= 4 && (firstBytes[0] & 0xF0) == 0x50 && firstBytes[1] == 0x2A &&
        firstBytes[2] == 0x4D && firstBytes[3] == 0x18) {
        return Compression::zstd;
    }
    // "BZh" and the block size digit.
    if (firstBytes.size() >= 4 && firstBytes[0] == 'B' && firstBytes[1] == 'Z' &&
        firstBytes[2] == 'h' && firstBytes[3] >= '1' && firstBytes[3] <= '9') {
        return Compression::bzip2;
    }
    // The signatures differ in their first byte, so the order of the tests does not affect the
    // answer.
    return Compression::none;
}

Compression fileCompression(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Compression::none;
    std::array<unsigned char, compressionMagicSize> first{};
    const Transfer t = readFullyAt(fd, first.data(), first.size(), 0);
    ::close(fd);
    // Only the bytes read are passed on: a five-byte file FD 37 7A 58 5A would otherwise match xz
    // through the array's zero sixth byte.
    return compressionOf(std::span<const unsigned char>(first.data(), t.bytes));
}

}  // namespace gambix::platform
