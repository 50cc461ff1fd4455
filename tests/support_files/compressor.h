// Compresses bytes for tests in each of the formats databases come in,
// through libarchive's writers (no outside tool needed), and runs each
// format's own tool (gzip, bzip2, xz, zstd) to compare with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace gambix::testing {

// The bytes compressed as one stream of the given format; empty on failure
// (and for Compression::none).
std::string compressed(platform::Compression format, std::string_view bytes);

// The format's own tool run on bytes: compressing them ("-c"), or
// decompressing them ("-dc") to what it writes out, also when it ends with
// an error (damaged input). Nothing when the tool is not installed.
std::optional<std::string> toolCompressed(platform::Compression format, std::string_view bytes);
std::optional<std::string> toolDecompressed(platform::Compression format, std::string_view bytes);

}  // namespace gambix::testing
