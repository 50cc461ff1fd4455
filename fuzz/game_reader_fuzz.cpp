// The game reader on arbitrary text: games read one after another, then
// each again by its byte range (from memory, from the file, through the
// block reader), which must give the same header lines and move text; and
// ranges cut anywhere, which all three readings must agree on.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pgn/pgn.h"

using namespace gambix;

namespace {

struct GameSeen {
    std::int64_t start;
    std::int64_t end;
    std::string headers;
    std::string moves;
};

bool sameGame(const Game& a, const Game& b) {
    return a.headers.allLines() == b.headers.allLines() && a.moveText == b.moveText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::QuietConsole quiet;
    const auto bytes = fuzzing::asChars(data, size);
    const std::string path = fuzzing::scratchFile("games.pgn");
    fuzzing::writeBytes(path, bytes);

    std::vector<GameSeen> games;
    {
        TextReader text;
        text.openMemory(bytes, 0);
        PGNGameReader reader;
        Game read;
        while (reader.readNextGame(text, read)) {
            if (read.gameStart < 0 || read.gameEnd < read.gameStart ||
                read.gameEnd > static_cast<std::int64_t>(size))
                fuzzing::fail("game range outside the input");
            games.push_back({read.gameStart, read.gameEnd, std::string(read.headers.allLines()),
                             read.moveText});
        }
        // The text-only reading finds the same games.
        TextReader again;
        again.openMemory(bytes, 0);
        std::size_t count = 0;
        while (reader.readNextGameText(again, read)) {
            if (count >= games.size() || read.moveText != games[count].moves)
                fuzzing::fail("readNextGameText differs from readNextGame");
            ++count;
        }
        if (count != games.size()) fuzzing::fail("readNextGameText found another number of games");
    }

    std::uint64_t seed = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ull;
    // The block reader fills an 8 MB block first, which dominates a run:
    // one input in eight takes it.
    const bool withBlocks = seed % 8 == 0;

    platform::InputFile file;
    if (!file.open(path)) fuzzing::fail("cannot open the scratch file");
    BlockRangeReader blocks(file);
    PGNGameReader reader;
    Game byMemory, byFile, byBlock;
    for (const GameSeen& game : games) {
        const auto range = bytes.subspan(static_cast<std::size_t>(game.start),
                                         static_cast<std::size_t>(game.end - game.start));
        const bool m = reader.readGameBytes(range, game.start, byMemory);
        const bool f = reader.readGameRange(file, game.start, game.end, byFile);
        if (!m || !f) fuzzing::fail("a game's own range cannot be read");
        if (byMemory.headers.allLines() != game.headers || byMemory.moveText != game.moves)
            fuzzing::fail("a game read by its range differs from the game read in sequence");
        if (!sameGame(byMemory, byFile)) fuzzing::fail("range readings differ");
        if (withBlocks &&
            (!blocks.read(byBlock, game.start, game.end) || !sameGame(byMemory, byBlock)))
            fuzzing::fail("the block reading of a game's range differs");
    }

    // Ranges cut anywhere, drawn from the input itself.
    for (int i = 0; i < 4; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const auto start = static_cast<std::int64_t>((seed >> 33) % (size + 2));
        const auto end = start + static_cast<std::int64_t>((seed >> 13) % (size + 2));
        const bool f = reader.readGameRange(file, start, end, byFile);
        if (withBlocks) {
            const bool b = blocks.read(byBlock, start, end);
            if (f != b || (f && !sameGame(byFile, byBlock)))
                fuzzing::fail("file and block readings of a range differ");
        }
        if (end <= static_cast<std::int64_t>(size)) {
            const auto range = bytes.subspan(static_cast<std::size_t>(start),
                                             static_cast<std::size_t>(end - start));
            const bool m = reader.readGameBytes(range, start, byMemory);
            if (m != f || (m && !sameGame(byMemory, byFile)))
                fuzzing::fail("memory and file readings of a range differ");
        }
    }
    return 0;
}
