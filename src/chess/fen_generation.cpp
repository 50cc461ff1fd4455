// generateFen: the board written as a placement text and recorded.
//
// Between moves the text is kept in pieces: each rank's text as the bytes
// of one word, rebuilt only for the ranks whose letters changed since the
// last recorded position. Recording puts the eight pieces together straight
// into the next element of the position list.
#include <cstring>

#include "app/console.h"
#include "chess/game_parser.h"

namespace gambix {

namespace {

// How the text of a rank is made for one pattern of occupied squares: the
// characters, in order, as indexes into the rank's eight letters (0..7) or
// into the digits "12345678" that follow them (8..15).
struct RankPattern {
    std::array<std::uint8_t, 8> source{};
    std::uint8_t length = 0;
};

constexpr std::array<RankPattern, 256> makeRankPatterns() {
    std::array<RankPattern, 256> patterns{};
    for (unsigned occupied = 0; occupied < 256; ++occupied) {
        RankPattern& p = patterns[occupied];
        unsigned run = 0;
        for (unsigned column = 0; column < 8; ++column) {
            if (((occupied >> column) & 1U) == 0) {
                ++run;
                continue;
            }
            if (run != 0) p.source[p.length++] = static_cast<std::uint8_t>(7 + run);
            run = 0;
            p.source[p.length++] = static_cast<std::uint8_t>(column);
        }
        if (run != 0) p.source[p.length++] = static_cast<std::uint8_t>(7 + run);
    }
    return patterns;
}

constexpr std::array<RankPattern, 256> rankPatterns = makeRankPatterns();

}  // namespace

void PGNGameParser::generateFen(bool verbose) {
    for (std::uint32_t changed = changedRanks_; changed != 0; changed &= changed - 1) {
        const int row = __builtin_ctz(changed);
        const RankPattern& pattern = rankPatterns[(lettersShown_ >> (8 * row)) & 0xFF];
        char characters[16];
        std::memcpy(characters, letters_.data() + 8 * row, 8);
        std::memcpy(characters + 8, "12345678", 8);
        std::uint64_t text = 0;
        for (unsigned i = 0; i < pattern.length; ++i) {
            text |= static_cast<std::uint64_t>(
                        static_cast<unsigned char>(characters[pattern.source[i]]))
                    << (8 * i);
        }
        rankTexts_[static_cast<std::size_t>(row)] = text;
        rankLengths_[static_cast<std::size_t>(row)] = pattern.length;
    }
    changedRanks_ = 0;

    if (positionCount_ == positions_.size()) positions_.emplace_back();
    char* const start = positions_[positionCount_++].text.data();
    char* out = start;
    for (std::size_t row = 0; row < 8; ++row) {
        // The word is stored whole; the next rank overwrites its padding.
        std::memcpy(out, &rankTexts_[row], 8);
        out += rankLengths_[row];
        *out++ = '/';
    }
    // The element may hold a longer text of an earlier game: clear what
    // lies between this text's end and byte 80 (no text reaches that far),
    // so that the text is followed by zeros.
    static constexpr char zeros[16] = {};
    for (char* clear = out; clear < start + 80; clear += 16) std::memcpy(clear, zeros, 16);
    if (verbose) printMessage("FEN = %s\n", start);
}

}  // namespace gambix
