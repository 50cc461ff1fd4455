#include "pgn/move_text.h"

#include <array>

namespace gambix {

namespace {

// How the scan treats each byte: kept as it is, dropped, or looked at more
// closely. A result ("1-", "0-", "1/") is noticed at its second byte rather
// than its first: digits are by far the commoner, and the '1' or '0' before
// a '-' or '/' reached by the scan was always scanned itself (every skip
// ends on a byte that is neither), and kept, as the last byte so far.
enum : unsigned char { keep, drop, special };

constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (auto c : {'\n', ' ', '!', '?', '+', '#'}) classes[static_cast<unsigned char>(c)] = drop;
    for (auto c : {'.', '-', '/', '$', '*', '{', '('})
        classes[static_cast<unsigned char>(c)] = special;
    return classes;
}();

}  // namespace

void normalizeMovesInto(std::string_view text, std::string& bare) {
    const std::size_t n = text.size();
    bare.resize(n);
    char* out = bare.data();
    std::size_t kept = 0;
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        const unsigned char kind = byteClasses[static_cast<unsigned char>(c)];
        if (kind != special) {
            // Kept and dropped bytes take the same path, without a branch.
            out[kept] = c;
            kept += kind == keep;
            ++i;
            continue;
        }
        std::size_t skipTo = 0;
        switch (c) {
            case '.':
                if (i + 2 < n && text[i + 1] == '.' && text[i + 2] == '.') {
                    i += 3;
                    continue;
                }
                break;
            case '-':
            case '/':
                if (i > 0 && (text[i - 1] == '1' || (c == '-' && text[i - 1] == '0'))) {
                    bare.resize(kept - 1);  // without the result's first byte
                    return;
                }
                break;
            case '$':
            case '*':
                skipTo = text.find(' ', i);
                i = skipTo == std::string_view::npos ? n : skipTo;
                continue;
            case '{':
                skipTo = text.find('}', i);
                i = skipTo == std::string_view::npos ? n : skipTo + 1;
                continue;
            case '(':
                skipTo = text.find(')', i);
                i = skipTo == std::string_view::npos ? n : skipTo + 1;
                continue;
            default:
                break;
        }
        out[kept++] = c;
        ++i;
    }
    bare.resize(kept);
}

std::string normalizeMoves(std::string_view text) {
    std::string bare;
    normalizeMovesInto(text, bare);
    return bare;
}

int compareBareMoves(std::string_view these, std::string_view other) {
    for (std::size_t i = 0; i < other.size(); ++i) {
        int theirs = static_cast<unsigned char>(other[i]);
        int ours = i < these.size() ? static_cast<unsigned char>(these[i]) : 0;
        if (theirs != ours) return theirs - ours;
        if (i >= these.size()) return 1;
    }
    return 0;
}

}  // namespace gambix
