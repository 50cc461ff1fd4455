// generateFen: the board written as a placement text and recorded.
//
// Between moves the text is kept in pieces: each rank's text as the bytes
// of one word, rebuilt only for the ranks whose letters changed since the
// last recorded position. Recording puts the eight pieces together straight
// into the next element of the position list.
#include <bit>
#include <cstring>

#include "chess/game_parser.h"
#include "support/support.h"

namespace gambix {

namespace {

// How the text of a rank is made for one pattern of occupied squares.
// The digits of the empty runs stand at fixed places in the rank's word,
// and every occupied column's letter goes to a fixed place too, so the word
// is the digits ORed with each column's letter shifted to its place. An
// empty column has the letter 0, so all eight columns can be ORed in
// without a test: the loop has a fixed length and no branches, which
// matters because the lengths of rank texts vary from move to move and a
// loop over them mispredicts.
struct RankPattern {
    std::uint64_t digits = 0;             // the run lengths, zeros elsewhere
    std::array<std::uint8_t, 8> shift{};  // per column: 8 * its place (0 when empty)
    std::uint8_t length = 0;
};

constexpr std::array<RankPattern, 256> makeRankPatterns() {
    std::array<RankPattern, 256> patterns{};
    for (unsigned occupied = 0; occupied < 256; ++occupied) {
        RankPattern& p = patterns[occupied];
        unsigned run = 0;
        auto endRun = [&] {
            if (run == 0) return;
            p.digits |= static_cast<std::uint64_t>('0' + run) << (8 * p.length++);
            run = 0;
        };
        for (unsigned column = 0; column < 8; ++column) {
            if (((occupied >> column) & 1U) == 0) {
                ++run;
                continue;
            }
            endRun();
            p.shift[column] = static_cast<std::uint8_t>(8 * p.length++);
        }
        endRun();
    }
    return patterns;
}

constexpr std::array<RankPattern, 256> rankPatterns = makeRankPatterns();

// A rank's word holds its first character in its lowest byte, and is
// copied into the text as it lies in memory: that gives the characters in
// order only where the lowest byte comes first.
static_assert(std::endian::native == std::endian::little,
              "the rank words of generateFen are stored as little-endian bytes");

}  // namespace

void PGNGameParser::generateFen(bool verbose) {
    for (std::uint32_t changed = changedRanks_; changed != 0; changed &= changed - 1) {
        const int row = std::countr_zero(changed);
        const RankPattern& pattern = rankPatterns[(lettersShown_ >> (8 * row)) & 0xFF];
        const char* letters = letters_.data() + 8 * row;
        std::uint64_t text = pattern.digits;
        for (unsigned column = 0; column < 8; ++column) {
            text |= static_cast<std::uint64_t>(static_cast<unsigned char>(letters[column]))
                    << pattern.shift[column];
        }
        rankTexts_[static_cast<std::size_t>(row)] = text;
        rankLengths_[static_cast<std::size_t>(row)] = pattern.length;
    }
    changedRanks_ = 0;

    if (positionCount_ == positions_.size()) positions_.emplace_back();
    char* const start = positions_[positionCount_++].text.data();
    // The element may hold a longer text of an earlier game: bytes 16 to
    // 80 are cleared first (every text is at least 16 characters long, and
    // none reaches byte 80 even with the padding of its last word), so
    // that the text is followed by zeros. A fixed clear costs less than
    // one that starts where the text ends, whose length varies.
    std::memset(start + 16, 0, 64);
    char* out = start;
    for (std::size_t row = 0; row < 8; ++row) {
        // The word is stored whole; the next rank overwrites its padding,
        // which is zero.
        std::memcpy(out, &rankTexts_[row], 8);
        out += rankLengths_[row];
        *out++ = '/';
    }
    if (verbose) printMessage("FEN = %s\n", start);
}

}  // namespace gambix
