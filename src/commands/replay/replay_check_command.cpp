// The replay test: replays every game of a file and reports the first one
// whose moves cannot be played, with the positions reached and a traced
// second replay of it.
#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/replay/replay.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// The trace of the second replay goes to the console as it comes.
class ConsoleTrace : public Trace {
  public:
    void write(std::string_view line) override { Console::instance().putText(line); }
};

}  // namespace

void testMoveReplay(const DatabasePath& database, const std::string& outputPath) {
    const std::string& inputPath = database.opened;
    if (outputIsAnInput(outputPath, {inputPath})) return;
    TextReader input;
    const bool inputOpen = input.open(inputPath).ok();
    if (!inputOpen) reportFailure(inputPath, input.failure());
    // The output file is only created, also when the input cannot be
    // read; nothing is ever written to it.
    const auto output = openOutput(outputPath, OutputMode::replaceWhenClosed, {});
    if (!inputOpen || !output) {
        Console::instance().markFailure();
        return;
    }
    PGNGameReader reader;
    Game game;
    Board board;
    int gameNumber = 0;
    while (reader.readNextGame(input, game)) {
        ++gameNumber;
        const Setup setup = setupOf(game.headers);
        if (board.replay(game.moveText, setup, nullptr)) continue;
        printFailure("Failed at game %d [%s]\n", gameNumber, game.headers.eco.c_str());
        printMessage("%d:\n%s\n", gameNumber, game.moveText.c_str());
        int number = 0;
        for (const FENString& fen : board.positions()) {
            const std::string_view text = placementText(fen);
            printMessage("%.3d)   %.*s\n", ++number, static_cast<int>(text.size()), text.data());
        }
        ConsoleTrace trace;
        board.replay(game.moveText, setup, &trace);
        break;
    }
    reportReadFailure(input, database, PathName::shown);
    closeOutput(*output);
}

}  // namespace gambix
