// INDEX: builds the PGI file of a database, and with a second path also
// writes a sorted copy without duplicates (REDUCE).
#include "commands/databases/databases.h"
#include "commands/indexing/indexing.h"
#include "commands/indexing/regular_database.h"
#include "index/index.h"
#include "support/support.h"

namespace gambix {

void indexCommand(const DatabasePath& database,
                  const std::optional<std::string>& sortedOutputPath) {
    const std::string& path = database.opened;
    const std::string& shown = database.shown;
    if (!checkAccess(database, PathName::named)) return;
    if (isArchivePath(shown)) {
        printFailure("This functionality is not supported for ZIP files.\n");
        return;
    }
    if (refuseIrregularDatabase(database)) return;
    if (refuseCompressed(database)) return;
    // The sorted copy must not replace the database or its index, which
    // the build reads and rewrites.
    if (sortedOutputPath && outputIsAnInput(*sortedOutputPath, databaseInputs(path))) return;
    if (namesAnIndex(path)) {
        // A PGI file is opened and announced, never built from.
        const PGNIndexReader index(path);
        announceIndex(index);
        reportUnopenedIndex(index);
        if (!index.ready()) printFailure("Error generating PGI file for %s\n", shown.c_str());
    } else {
        PGNIndexWriter index(path);
        if (index.ready()) {
            if (!generateIndex(index) && index.tooLarge())
                printFailure("%s is too large to be indexed.\n", shown.c_str());
        } else {
            reportUnopenedIndexWriter(index);
            printFailure("Error generating PGI file for %s\n", shown.c_str());
        }
    }
    if (sortedOutputPath) reduceCommand(database, *sortedOutputPath, PathName::shown);
}

}  // namespace gambix
