/*
 * Converts text byte by byte with explicit ASCII ranges, so results do not depend on the locale.
 * The case and display helpers return changed copies of the same length; parseDecimal reads a
 * number without reporting errors.
 */
#include "base/text.h"

#include <cstdint>
#include <limits>

namespace gambix {

std::string toUpper(std::string_view text) { return printableName(upperCaseKey(text)); }

std::string printableName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20, turning UTF-8 into '?'.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return out;
}

std::string upperCaseKey(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

long parseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops at 2147483648, so further digits cannot overflow 64 bits, yet "-2147483648" still
        // comes out exact; without a minus sign, the later clamp lowers it to 2147483647.
        if (value > limit + 1) value = limit + 1;
    }
    if (negative) value = -value;
    if (value > limit) value = limit;
    if (value < -limit - 1) value = -limit - 1;
    return static_cast<long>(value);
}

}  // namespace gambix
