#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

long filterByMoves(FilterDatabase& database, BufferedOutputFile& output,
                   const FilterCriteria& criteria) {
    const DatabasePath& block = *criteria.referencePath;
    const std::string& blockPath = block.opened;
    const std::string& shown = block.shown;
    if (!checkAccess(block, PathName::named)) return 0;
    TextReader blockFile;
    if (!blockFile.open(blockPath)) {
        reportSystemError(blockPath, blockFile.error());
        printFailure("Error opening %s for reading.\n", shown.c_str());
        return 0;
    }
    PGNGameReader blockGame;
    if (!blockGame.readNextGame(blockFile)) {
        if (blockFile.failed()) {
            reportReadFailure(blockFile, block, PathName::shown);
            return 0;
        }
        printFailure("Unable to read a move block from %s.\n", shown.c_str());
        return 0;
    }
    printMessage("Using move block from %s for search...\n", shown.c_str());

    // The block's bare moves are computed once; each game's are computed
    // into one reused buffer. The comparison is the reader's sameMoves.
    const std::string blockMoves = normalizeMoves(blockGame.moveText);
    std::string gameMoves;
    long read = 0;
    long written = 0;
    PGNGameReader reader;
    while (reader.readNextGame(database.text)) {
        ++read;
        normalizeMovesInto(reader.moveText, gameMoves);
        if (compareBareMoves(gameMoves, blockMoves) != 0) continue;
        ++written;
        writeGame(reader, output);
        const HeaderText& tags = reader.headers;
        printGameSummary(read, tags.white, tags.black, tags.event, tags.date, tags.eco);
    }
    printMessage("Scanned %ld games.\n", read);
    return written;
}

}  // namespace gambix
