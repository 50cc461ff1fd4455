// How much memory the commands that sort whole databases (INDEX, REDUCE)
// may hold at once, and where they write what does not fit: set once per
// run (the --memory option, the GAMBIX_MEMORY variable, or 1 GiB) and read
// by every command that sorts in runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gambix {

inline constexpr std::int64_t defaultMemoryBudget = std::int64_t{1} << 30;
// Below this no sort can hold even its buffers.
inline constexpr std::int64_t leastMemoryBudget = std::int64_t{1} << 20;

// The budget of this run in bytes; defaultMemoryBudget until set.
std::int64_t memoryBudget();
void setMemoryBudget(std::int64_t bytes);

// A budget as typed: a whole number of bytes, or of K, M or G (1024-based,
// either case) with the letter right after it, of at least
// leastMemoryBudget. Nothing for anything else (0, 1, negative, a fraction,
// an unknown suffix, empty, more than 2^62 bytes).
std::optional<std::int64_t> parseMemorySize(std::string_view text);

// A budget as the messages show it: "16M", "1G", "1536K", or bytes.
std::string memorySizeText(std::int64_t bytes);

// The folder where sorts write their runs (the workspace); "." until set.
const std::string& spillFolder();
void setSpillFolder(std::string folder);

}  // namespace gambix
