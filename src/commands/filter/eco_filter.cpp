#include <functional>
#include <string>

#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

bool ecoMatches(std::string_view eco, std::span<const std::string> values, EcoSearch search) {
    if (search == EcoSearch::range) {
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

void printEcoIntro(const SearchValues& search) {
    printMessage("Filtering by ECO code(s): ");
    for (const auto& value : search.values) printMessage("%s ", value.c_str());
    printMessage("\n");
}

namespace {

using EcoTest = std::function<bool(std::string_view eco)>;

// The first record, in index order, whose ECO text meets the test, or -1.
// The index is sorted by ECO text, and the records that meet the test are
// taken to form one run there: a record that does not meet it lies before
// the run when its ECO text is not above the bound, after it otherwise.
std::int64_t findFirstMatch(PGNIndexReader& index, const EcoTest& meets, std::string_view bound) {
    const std::int64_t count = index.entryCount();
    std::int64_t low = 0;
    std::int64_t high = count - 1;
    std::int64_t first = -1;
    PGIEntry entry;
    while (high >= low && low < count && high >= 0) {
        const std::int64_t mid = (low + high) / 2;  // both are >= 0 here
        if (!index.readEntryAt(mid, entry)) break;
        const std::string_view eco = entry.eco.view();
        if (meets(eco)) {
            first = mid;
            high = mid - 1;
        } else if (eco > bound) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return first;
}

// Reports the search's result and copies the run that begins at the first
// match; returns the count of games written, carried on from `written`.
long copyRun(PGNIndexReader& index, std::int64_t first, const EcoTest& meets,
             const RecordTest& also, FilterDatabase& database, BufferedOutputFile& output,
             long written) {
    if (first < 0) {
        printMessage("\nDid not find any matches in PGI list.\n");
        return written;
    }
    printMessage("\nFound first match at PGI list entry #%d\n", static_cast<int>(first));
    // Record `first` is read by number, the rest of the run one after
    // another: the same records, read ahead in blocks.
    PGIEntry entry;
    std::string line;
    for (std::int64_t i = first; i < index.entryCount(); ++i) {
        const bool read = i == first ? index.readEntryAt(i, entry) : index.readNextEntry(entry);
        if (!read || !meets(entry.eco.view())) break;
        if (also && !also(entry)) continue;
        if (!copyGameFromIndex(entry, database, output)) continue;
        ++written;
        line.clear();
        appendGameNumber(line, written);
        appendGameSummaryTail(line, entry.white.view(), entry.black.view(), entry.event.view(),
                              entry.date.view(), entry.eco.view());
        Console::instance().putGameLines(line);
    }
    return written;
}

}  // namespace

long filterEcoIndexed(PGNIndexReader& index, FilterDatabase& database, BufferedOutputFile& output,
                      const SearchValues& search, EcoSearch how, const RecordTest& also) {
    printMessage("Using %s for an indexed search...\n", index.shownPath().c_str());
    const std::vector<std::string>& values = search.values;
    if (how == EcoSearch::range) {
        if (values.size() < 2) {
            printFailure("Not enough ECO codes for a RANGE search.\n");
            return 0;
        }
        const EcoTest inRange = [&values](std::string_view eco) {
            return ecoMatches(eco, values, EcoSearch::range);
        };
        return copyRun(index, findFirstMatch(index, inRange, values[1]), inRange, also, database,
                       output, 0);
    }
    // Each value is searched by itself, so a game whose ECO code holds two
    // of the values is written once for each.
    long written = 0;
    for (const std::string& value : values) {
        const EcoTest holds = [&value](std::string_view eco) { return contains(eco, value); };
        written = copyRun(index, findFirstMatch(index, holds, value), holds, also, database, output,
                          written);
    }
    return written;
}

namespace {

long filterEcoSequential(FilterDatabase& database, BufferedOutputFile& output,
                         const SearchValues& search, EcoSearch how) {
    return filterInSequence(database, output, SummaryNumber::written,
                            [&search, how](const Game& game, GameTestScratch&) {
                                return ecoMatches(game.headers.eco, search.values, how);
                            })
        .written;
}

}  // namespace

long filterByEco(FilterDatabase& database, BufferedOutputFile& output,
                 const FilterCriteria& criteria, PGNIndexReader* index) {
    const std::optional<SearchValues>& search = criteria.search;
    if (!search) {
        warnMixedOperators();
        return 0;
    }
    const EcoSearch how = ecoSearchOf(*search);
    printEcoIntro(*search);
    if (index != nullptr && index->ready())
        return filterEcoIndexed(*index, database, output, *search, how, {});
    return filterEcoSequential(database, output, *search, how);
}

}  // namespace gambix
