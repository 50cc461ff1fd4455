/*
 * Writes the games whose normalized moves compare equal to those of one reference block. movesTest
 * reads the block and packs it into a test; filterByMoves hands that test to filterInSequence,
 * which runs it on the games of the database.
 */
#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

// The reference path is dereferenced unchecked, so the criteria must hold one, as parseCriteria
// gives for moves=.
std::optional<GameTest> movesTest(const FilterCriteria& criteria) {
    const DatabasePath& source = *criteria.referencePath;
    const std::string& blockPath = source.opened;
    const std::string& shown = source.shown;
    if (!checkAccess(source, PathName::named)) return std::nullopt;
    TextReader blockFile;
    if (const platform::Done opened = blockFile.open(blockPath); !opened) {
        reportFailure(blockPath, opened.failure());
        printFailure("Error opening %s for reading.\n", shown.c_str());
        return std::nullopt;
    }
    PGNGameReader reader;
    Game block;
    if (!reader.readNextGame(blockFile, block)) {
        // No game was read, either through a read error or because none was found; failed() tells
        // which, so that the matching message is printed.
        if (blockFile.failed()) {
            reportReadFailure(blockFile, source, PathName::shown);
            return std::nullopt;
        }
        printFailure("Unable to read a move block from %s.\n", shown.c_str());
        return std::nullopt;
    }
    printMessage("Using move block from %s for search...\n", shown.c_str());

    // The block's bare moves are computed once; each game's are computed
    // into its thread's reused buffer. The comparison is the one of
    // Game::sameMoves.
    return GameTest(
        [blockMoves = normalizeMoves(block.moveText)](const Game& game, GameTestScratch& scratch) {
            // Threads share the captured block moves, which stay constant, and write only to their
            // own scratch.
            normalizeMovesInto(game.moveText, scratch.moves);
            return compareBareMoves(scratch.moves, blockMoves) == 0;
        });
}

long filterByMoves(FilterDatabase& database, BufferedOutputFile& output,
                   const FilterCriteria& criteria) {
    const std::optional<GameTest> test = movesTest(criteria);
    if (!test) return 0;
    // Summary lines carry places in the database: if the third and seventh games match, they show
    // 3 and 7.
    const SequentialCounts counts = filterInSequence(database, output, SummaryNumber::read, *test);
    printMessage("Scanned %ld games.\n", counts.read);
    return counts.written;
}

}  // namespace gambix
