// FILTER position=<file>: the games of the database that reach the end
// position of the reference file's first game, at its length or near it.
#include "chess/chess.h"
#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "commands/filter/position_window.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

// Opens the reference file, reads its first game and replays it; a failure at one of these steps
// ends in an empty result, and the caller then searches nothing.
std::optional<GameTest> positionTest(const FilterCriteria& criteria) {
    // Precondition: criteria.referencePath holds a value.
    const DatabasePath& referencePath = *criteria.referencePath;
    const std::string& shown = referencePath.shown;
    if (!checkAccess(referencePath, PathName::named)) return std::nullopt;
    TextReader referenceFile;
    if (const platform::Done opened = referenceFile.open(referencePath.opened); !opened) {
        reportFailure(referencePath.opened, opened.failure());
        printFailure("Error opening %s for reading.\n", shown.c_str());
        return std::nullopt;
    }
    PGNGameReader reader;
    Game referenceGame;
    if (!reader.readNextGame(referenceFile, referenceGame)) {
        // readNextGame returns false for a read failure as well as for a file with no game, so
        // failed() picks the message.
        if (referenceFile.failed()) {
            reportReadFailure(referenceFile, referencePath, PathName::shown);
            return std::nullopt;
        }
        printFailure("Unable to read end-position from %s.\n", shown.c_str());
        return std::nullopt;
    }
    // A reference game that stops at a failed move ends where it stopped.
    Board reference;
    reference.replay(referenceGame.moveText, setupOf(referenceGame.headers), nullptr);
    // endPositionOf needs at least one recorded position, so this check must come before it.
    if (reference.positions().empty()) {
        printFailure("Unable to determine end-position from %s.\n", shown.c_str());
        return std::nullopt;
    }
    const EndPosition end = endPositionOf(reference);
    printMessage("Using end-position from %s for search...\n", shown.c_str());

    // The end position is captured by value because the test outlives this function. The board
    // that changes during a replay comes from the caller's scratch, so threads running the test
    // share only constant data.
    return GameTest([end](const Game& game, GameTestScratch& scratch) {
        return replayReachesEndPosition(scratch.board, game, end);
    });
}

long filterByPosition(FilterDatabase& database, BufferedOutputFile& output,
                      const FilterCriteria& criteria) {
    const std::optional<GameTest> test = positionTest(criteria);
    if (!test) return 0;
    // Numbering by games read makes a summary line show the game's place in the database: a match
    // in the third game is numbered 3.
    const SequentialCounts counts = filterInSequence(database, output, SummaryNumber::read, *test);
    printMessage("Scanned %ld games.\n", counts.read);
    return counts.written;
}

}  // namespace gambix
