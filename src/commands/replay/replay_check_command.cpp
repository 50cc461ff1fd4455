// The replay test: replays every game of a file and reports the first one
// whose moves cannot be played, with the positions reached and a traced
// second replay of it.
#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/replay/replay.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

void testMoveReplay(const DatabasePath& database, const std::string& outputPath) {
    const std::string& inputPath = database.opened;
    if (outputIsAnInput(outputPath, {inputPath})) return;
    TextReader input;
    const bool inputOpen = input.open(inputPath);
    if (!inputOpen) reportSystemError(inputPath, input.error());
    // The output file is only created, also when the input cannot be
    // read; nothing is ever written to it.
    const auto output = openOutput(outputPath, OutputMode::replaceWhenClosed, {});
    if (!inputOpen || !output) {
        Console::instance().markFailure();
        return;
    }
    PGNGameParser parser;
    int gameNumber = 0;
    while (parser.readNextGame(input)) {
        ++gameNumber;
        if (parser.playMoveText(false)) continue;
        printFailure("Failed at game %d [%s]\n", gameNumber, parser.headers.eco.c_str());
        printMessage("%d:\n%s\n", gameNumber, parser.moveText.c_str());
        int number = 0;
        for (const FENString& fen : parser.positions()) {
            const std::string_view text = placementText(fen);
            printMessage("%.3d)   %.*s\n", ++number, static_cast<int>(text.size()), text.data());
        }
        parser.playMoveText(true);
        break;
    }
    reportReadFailure(input, database, PathName::shown);
    output->close();
}

}  // namespace gambix
