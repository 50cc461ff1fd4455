// The compressed forms a database may come in, told apart by a file's first
// bytes (its name does not matter).
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace gambix::platform {

enum class Compression { none, gzip, bzip2, xz, zstd };

// The number of leading bytes compressionOf needs to decide.
inline constexpr std::size_t compressionMagicSize = 6;

// The compression whose signature the bytes begin with; none when they
// begin with no known signature (also when there are too few of them).
Compression compressionOf(std::span<const unsigned char> firstBytes);

// The compression of the file at path, by its first bytes; none when the
// file cannot be read.
Compression fileCompression(const std::string& path);

}  // namespace gambix::platform
