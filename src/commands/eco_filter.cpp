#include "app/console.h"
#include "commands/filter_routines.h"
#include "pgn/pgn.h"

namespace gambix {

bool ecoMatches(std::string_view eco, std::span<const std::string> values, bool range) {
    if (range) {
        // Byte order, the shorter text first when one begins the other: the
        // order in which the index is sorted.
        return values.size() >= 2 && eco >= std::string_view(values[0]) &&
               eco <= std::string_view(values[1]);
    }
    for (const auto& value : values) {
        if (contains(eco, value)) return true;
    }
    return false;
}

namespace {

long filterEcoSequential(FilterDatabase& database, BufferedOutputFile& output,
                         const SearchValues& search, bool range) {
    long written = 0;
    PGNGameReader reader;
    while (reader.readNextGame(database.text)) {
        const HeaderText& tags = reader.headers;
        if (!ecoMatches(tags.eco, search.values, range)) continue;
        ++written;
        printGameSummary(written, tags.white, tags.black, tags.event, tags.date, tags.eco);
        copyGameFromReader(reader, output);
    }
    return written;
}

}  // namespace

long filterByEco(const std::string&, FilterDatabase& database, BufferedOutputFile& output,
                 const std::string& criteria, PGNIndexFile* index) {
    auto search = splitCriteria(criteria);
    if (!search) return 0;
    const bool range = search->op == '-';
    printMessage("Filtering by ECO code(s): ");
    for (const auto& value : search->values) printMessage("%s ", value.c_str());
    printMessage("\n");
    (void)index;  // TODO(filter): indexed search once the index reader is merged
    return filterEcoSequential(database, output, *search, range);
}

}  // namespace gambix
