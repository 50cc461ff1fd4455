/*
 * Keeps the run's sorting budget and spill folder as process-wide values, and turns budgets from
 * typed text into bytes and back. Parsing refuses bad input with an empty result and leaves the
 * stored budget alone.
 */
#include "support/memory_budget.h"

namespace gambix {

namespace {
std::int64_t budget = defaultMemoryBudget;
// A local static is built on first use, so the folder is ready whichever file asks first.
std::string& folder() {
    static std::string value = ".";
    return value;
}
}  // namespace

std::int64_t memoryBudget() { return budget; }
void setMemoryBudget(std::int64_t bytes) { budget = bytes; }

std::optional<std::int64_t> parseMemorySize(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int shift = 0;
    switch (text.back()) {
        case 'k':
        case 'K':
            shift = 10;
            break;
        case 'm':
        case 'M':
            shift = 20;
            break;
        case 'g':
        case 'G':
            shift = 30;
            break;
        default:
            break;
    }
    if (shift != 0) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    constexpr std::int64_t most = std::int64_t{1} << 62;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Tested before the multiplication, so value never passes 2^62 and cannot overflow.
        if (value > (most - (c - '0')) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The limit is scaled down instead of the value up: with "16M", 16 is compared with 2^42 and
    // then becomes 16777216.
    if (value > (most >> shift)) return std::nullopt;
    value <<= shift;
    if (value < leastMemoryBudget) return std::nullopt;
    return value;
}

// The largest unit that divides evenly is used, so nothing is rounded: 1572864 is no whole number
// of M and gives "1536K".
std::string memorySizeText(std::int64_t bytes) {
    if (bytes > 0 && bytes % (std::int64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + "G";
    if (bytes > 0 && bytes % (std::int64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + "M";
    if (bytes > 0 && bytes % (std::int64_t{1} << 10) == 0) return std::to_string(bytes >> 10) + "K";
    return std::to_string(bytes);
}

const std::string& spillFolder() { return folder(); }
void setSpillFolder(std::string value) {
    folder() = value.empty() ? std::string(".") : std::move(value);
}

}  // namespace gambix
