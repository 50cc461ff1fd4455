// The replay test: replays every game of a file and reports the first one
// whose moves cannot be played, with the positions reached and a traced
// second replay of it.
#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/replay/replay.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

void testMoveReplay(const std::string&, const std::string& inputPath,
                    const std::string& outputPath) {
    if (outputIsAnInput(outputPath, {inputPath})) return;
    TextReader input;
    const bool inputOpen = input.open(inputPath);
    // The output file is only created; nothing is ever written to it.
    BufferedOutputFile output(outputPath, OutputMode::replaceWhenClosed);
    if (!inputOpen || !output.isOpen()) {
        if (!inputOpen) reportSystemError(inputPath, input.error());
        if (!output.isOpen()) reportSystemError(outputPath, output.error());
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
    reportReadFailure(input, inputPath, toUpper(inputPath));
    output.close();
}

}  // namespace gambix
