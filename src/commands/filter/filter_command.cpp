// filterFile: the FILTER driver. It prepares one database (or each PGN file
// of an archive), picks the filter routine by the criteria's key, and
// reports how many games the routine wrote. JOIN with criteria runs it on
// every PGN file of its walk, all into the one output.
#include "commands/databases/databases.h"
#include "commands/filter/filter.h"
#include "commands/filter/filter_routines.h"
#include "commands/help/help.h"
#include "index/index.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// -1 for unrecognised criteria, otherwise the games written.
long runFilter(FilterDatabase& database, BufferedOutputFile& output, const FilterCriteria& criteria,
               PGNIndexReader* index) {
    switch (criteria.key) {
        case FilterKey::eco:
            return filterByEco(database, output, criteria, index);
        case FilterKey::player:
            return filterByPlayer(database, output, criteria, index);
        case FilterKey::moves:
            return filterByMoves(database, output, criteria);
        case FilterKey::position:
            return filterByPosition(database, output, criteria);
        case FilterKey::tag:
        case FilterKey::fen:
        case FilterKey::unrecognised:
            break;
    }
    printFailure("Unrecognized filter criteria [%s].\n", criteria.text.c_str());
    filterHelp();
    return -1;
}

}  // namespace

void filterFile(const CommandContext& context, const DatabasePath& file, BufferedOutputFile& output,
                const FilterQuery& query, PathOrigin origin) {
    const std::string& path = file.opened;
    const std::string& shown = file.shown;
    if (!checkDatabaseAccess(file,
                             origin == PathOrigin::commandLine ? PathName::named : PathName::shown))
        return;
    if (isArchivePath(shown)) {
        walkArchive(context, file, [&](const CommandContext& ctx, const DatabasePath& entry) {
            filterFile(ctx, entry, output, query, PathOrigin::found);
        });
        return;
    }

    // Announces the index when one exists; only the ECO and player filters
    // (and queries the records can answer) read through it, and only when
    // it is ready and up to date.
    // Standard input and compressed files are read in sequence: an index's
    // byte ranges cannot be reached in them.
    const bool sequentialOnly = isStandardInput(path) || isCompressedFile(path);
    const std::unique_ptr<PGNIndexReader> index =
        sequentialOnly ? nullptr : openAnnouncedIndexFor(path);
    const bool single = isSingleClassic(query);
    const FilterCriteria& criteria = query.front();
    const bool readsIndex =
        single ? criteria.key == FilterKey::eco || criteria.key == FilterKey::player
               : queryReadsIndex(query);
    PGNIndexReader* usable = readsIndex && index && index->ready() ? index.get() : nullptr;

    FilterDatabase database;
    const platform::Done opened =
        usable != nullptr ? database.binary.open(path) : database.chunks.open(path);
    if (!opened) {
        reportFailure(path, opened.failure());
        printFailure("Error opening the files\n");
        return;
    }
    const auto status = platform::fileStatus(path);
    database.size = status ? status->size : 0;
    printMessage("Filtering file %s (%ld bytes)...\n", shown.c_str(),
                 static_cast<long>(database.size));

    const long found = single ? runFilter(database, output, criteria, usable)
                              : filterByAll(database, output, query, usable);
    if (found >= 0) printMessage("\rFound %ld games in %s\n", found, shown.c_str());
    reportReadFailure(database.chunks, file, PathName::shown);
    output.flush();
}

}  // namespace gambix
