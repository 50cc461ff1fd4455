// generateFen: the board written as a placement text and recorded.
//
// Recording keeps the board's letters (see position_list.h); the text is
// made from them when it is asked for, each rank as the bytes of one word.
#include <bit>
#include <cstring>
#include <string>

#include "chess/board.h"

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

FENString placementOf(const BoardLetters& letters) {
    FENString fen;
    char* out = fen.text.data();
    for (std::size_t row = 0; row < 8; ++row) {
        const char* rank = letters.data() + 8 * row;
        unsigned occupied = 0;
        for (unsigned column = 0; column < 8; ++column) {
            occupied |= (rank[column] != '\0' ? 1U : 0U) << column;
        }
        const RankPattern& pattern = rankPatterns[occupied];
        std::uint64_t text = pattern.digits;
        for (unsigned column = 0; column < 8; ++column) {
            text |= static_cast<std::uint64_t>(static_cast<unsigned char>(rank[column]))
                    << pattern.shift[column];
        }
        // The word is stored whole; the next rank overwrites its padding,
        // which is zero, and the text (at most 72 characters) stays well
        // inside the 128 bytes.
        std::memcpy(out, &text, 8);
        out += pattern.length;
        *out++ = '/';
    }
    return fen;
}

void Board::generateFen(Trace* trace) {
    positions_.record(letters_, changedSquares_);
    changedSquares_ = 0;
    if (trace) {
        std::string line = "FEN = ";
        line.append(placementText(placementOf(letters_))).push_back('\n');
        trace->write(line);
    }
}

}  // namespace gambix
