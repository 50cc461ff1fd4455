// Compresses bytes for tests in each of the formats databases come in,
// through libarchive's writers (no outside tool needed).
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace gambix::testing {

// The bytes compressed as one stream of the given format; empty on failure
// (and for Compression::none).
std::string compressed(platform::Compression format, std::string_view bytes);

}  // namespace gambix::testing
