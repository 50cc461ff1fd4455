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

enum class FilterKey { eco, player, moves, position, unrecognised };

struct KeyEntry {
    std::string_view prefix;  // the exact beginning of the criteria text, with case
    FilterKey key;
};

constexpr KeyEntry keyTable[] = {
    {"ECO=", FilterKey::eco},           {"eco=", FilterKey::eco},
    {"player=", FilterKey::player},     {"moves=", FilterKey::moves},
    {"position=", FilterKey::position},
};

FilterKey keyOf(std::string_view criteria) {
    for (const auto& entry : keyTable) {
        if (criteria.starts_with(entry.prefix)) return entry.key;
    }
    return FilterKey::unrecognised;
}

// -1 for unrecognised criteria, otherwise the games written.
long runFilter(const std::string& workspace, FilterKey key, FilterDatabase& database,
               BufferedOutputFile& output, const std::string& criteria, PGNIndexReader* index) {
    switch (key) {
        case FilterKey::eco:
            // ECO codes match in upper case whatever case was typed.
            return filterByEco(workspace, database, output, upperCaseKey(criteria), index);
        case FilterKey::player:
            return filterByPlayer(workspace, database, output, criteria, index);
        case FilterKey::moves:
            return filterByMoves(workspace, database, output, criteria);
        case FilterKey::position:
            return filterByPosition(workspace, database, output, criteria);
        case FilterKey::unrecognised:
            break;
    }
    printFailure("Unrecognized filter criteria [%s].\n", criteria.c_str());
    filterHelp(workspace);
    return -1;
}

}  // namespace

std::optional<std::string> criteriaReferencePath(const std::string& criteria) {
    const FilterKey key = keyOf(criteria);
    if (key != FilterKey::moves && key != FilterKey::position) return std::nullopt;
    return criteria.substr(criteria.find('=') + 1);
}

void filterFile(const std::string& workspace, const std::string& path, BufferedOutputFile& output,
                const std::string& criteria, PathOrigin origin) {
    const std::string shown = toUpper(path);
    if (!checkDatabaseAccess(path, origin == PathOrigin::commandLine ? path : shown)) return;
    if (isArchivePath(shown)) {
        walkArchive(workspace, path,
                    [&output, &criteria](const std::string& ws, const std::string& file) {
                        filterFile(ws, file, output, criteria, PathOrigin::found);
                    });
        return;
    }

    const FilterKey key = keyOf(criteria);
    // Announces the index when one exists; only the ECO and player filters
    // read through it, and only when it is ready and up to date.
    // Standard input and compressed files are read in sequence: an index's
    // byte ranges cannot be reached in them.
    const bool sequentialOnly = isStandardInput(path) || isCompressedFile(path);
    const std::unique_ptr<PGNIndexReader> index =
        sequentialOnly ? nullptr : openAnnouncedIndexFor(path);
    const bool readsIndex = key == FilterKey::eco || key == FilterKey::player;
    PGNIndexReader* usable = readsIndex && index && index->ready() ? index.get() : nullptr;

    FilterDatabase database;
    const platform::Done opened =
        usable != nullptr ? database.binary.open(path) : database.text.open(path);
    if (!opened) {
        reportFailure(path, opened.failure());
        printFailure("Error opening the files\n");
        return;
    }
    const auto status = platform::fileStatus(path);
    database.size = status ? status->size : 0;
    printMessage("Filtering file %s (%ld bytes)...\n", shown.c_str(),
                 static_cast<long>(database.size));

    const long found = runFilter(workspace, key, database, output, criteria, usable);
    if (found >= 0) printMessage("\rFound %ld games in %s\n", found, shown.c_str());
    reportReadFailure(database.text, path, shown);
    output.flush();
}

}  // namespace gambix
