// Bare moves on arbitrary text: normalizeMoves in both forms, and
// compareMoves of two games cut from the input, with the properties the
// duplicate removal relies on.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "pgn/pgn.h"

using namespace gambix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string bare = normalizeMoves(text);
    std::string into = "left over";
    normalizeMovesInto(text, into);
    if (into != bare) fuzzing::fail("normalizeMovesInto differs from normalizeMoves");
    if (bare.size() > size) fuzzing::fail("bare moves longer than their text");
    if (normalizeMoves(bare) != bare && bare.find_first_of("$*{(") == std::string::npos &&
        bare.find("...") == std::string::npos && bare.find("1-") == std::string::npos &&
        bare.find("0-") == std::string::npos && bare.find("1/") == std::string::npos)
        fuzzing::fail("bare moves without special characters are not their own bare moves");

    // Two games: the text cut at a place the first byte picks.
    const std::size_t cut = size == 0 ? 0 : data[0] % size;
    Game a, b;
    a.moveText = text.substr(0, cut);
    b.moveText = text.substr(cut);
    const int ab = a.compareMoves(b);
    const int ba = b.compareMoves(a);
    const std::string bareA = normalizeMoves(a.moveText);
    const std::string bareB = normalizeMoves(b.moveText);
    if (compareBareMoves(bareA, bareB) != ab)
        fuzzing::fail("compareMoves differs from compareBareMoves");
    if (a.compareMoves(a) != 0) fuzzing::fail("a game differs from itself");
    // 0 exactly when the other's bare moves begin these.
    if ((ab == 0) != bareA.starts_with(bareB)) fuzzing::fail("compareMoves is 0 off a prefix");
    if ((ba == 0) != bareB.starts_with(bareA)) fuzzing::fail("compareMoves is 0 off a prefix");
    return 0;
}
