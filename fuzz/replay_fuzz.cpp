// The replay on arbitrary text: every game of the input read and replayed
// without and with the trace, which must not change the outcome or the
// positions recorded.
#include <cstdint>
#include <string>
#include <vector>

#include "chess/chess.h"
#include "fuzz_support.h"
#include "pgn/pgn.h"

using namespace gambix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::QuietConsole quiet;
    TextReader text;
    text.openMemory(fuzzing::asChars(data, size), 0);
    PGNGameReader reader;
    Game game;
    Board board;
    std::vector<std::string> plain;
    for (int games = 0; games < 64 && reader.readNextGame(text, game); ++games) {
        const Setup setup = setupOf(game.headers);
        const bool quietResult = board.replay(game.moveText, setup, nullptr);
        plain.clear();
        for (const FENString& fen : board.positions()) plain.emplace_back(placementText(fen));
        TextTrace trace;
        const bool tracedResult = board.replay(game.moveText, setup, &trace);
        if (quietResult != tracedResult) fuzzing::fail("the trace changes the replay's outcome");
        const auto traced = board.positions();
        if (traced.size() != plain.size()) fuzzing::fail("the trace changes the positions");
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (placementText(traced[i]) != plain[i]) fuzzing::fail("the trace changes a position");
        }
    }
    return 0;
}
