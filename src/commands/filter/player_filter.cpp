/*
 * Selects the games in which the named players took part and has them written to the output.
 * filterByPlayer checks the criteria and announces the search, then hands the work to the index
 * when one is ready, or else to a read of the whole database. Both routes decide through
 * playersMatch, so they differ only in where the two names come from: index records or the games'
 * own tags.
 */
#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

// An AND search needs its two values on opposite sides, in either order: for A and B, a White name
// holding both is not enough unless the Black name holds one of them too. An OR search is content
// with one value on either side, and an empty list matches nothing.
bool playersMatch(std::string_view white, std::string_view black,
                  std::span<const std::string> values, PlayerSearch search) {
    if (search == PlayerSearch::both) {
        if (values.size() != 2) return false;
        const std::string& first = values[0];
        const std::string& second = values[1];
        return (contains(white, first) && contains(black, second)) ||
               (contains(white, second) && contains(black, first));
    }
    for (const auto& value : values) {
        if (contains(white, value) || contains(black, value)) return true;
    }
    return false;
}

void printPlayerIntro(const SearchValues& search) {
    const PlayerSearch how = playerSearchOf(search);
    const std::size_t count = search.values.size();
    for (std::size_t i = 0; i < count; ++i) {
        printMessage("Searching for %s", search.values[i].c_str());
        // The joining word goes only between values, so three values get two of them.
        if (i + 1 < count) printMessage(how == PlayerSearch::both ? " AND " : " OR ");
    }
    printMessage("\n");
}

namespace {

long filterPlayersSequential(FilterDatabase& database, BufferedOutputFile& output,
                             const SearchValues& search, PlayerSearch how) {
    // Summary lines are numbered by the count of games written, not by their place in the
    // database.
    return filterInSequence(database, output, SummaryNumber::written,
                            [&search, how](const Game& game, GameTestScratch&) {
                                const HeaderText& tags = game.headers;
                                return playersMatch(tags.white, tags.black, search.values, how);
                            })
        .written;
}

// Every record is read, in index order, from the first (the index has just
// been opened); only the games that match are read from the database.
long filterPlayersIndexed(PGNIndexReader& index, FilterDatabase& database,
                          BufferedOutputFile& output, const SearchValues& search,
                          PlayerSearch how) {
    return copyFromIndexInOrder(index, database, output, [&search, how](const PGIEntry& entry) {
        return playersMatch(entry.white.view(), entry.black.view(), search.values, how);
    });
}

}  // namespace

long filterByPlayer(FilterDatabase& database, BufferedOutputFile& output,
                    const FilterCriteria& criteria, PGNIndexReader* index) {
    const std::optional<SearchValues>& search = criteria.search;
    if (!search) {
        warnMixedOperators();
        return 0;
    }
    const PlayerSearch how = playerSearchOf(*search);
    // Refused before the intro is printed or a game is read; playersMatch would otherwise turn
    // down each game without a word.
    if (how == PlayerSearch::both && search->values.size() != 2) {
        printFailure("Exactly 2 players must be specified for an AND search.\n");
        return 0;
    }
    printPlayerIntro(*search);
    if (index != nullptr && index->ready()) {
        return filterPlayersIndexed(*index, database, output, *search, how);
    }
    return filterPlayersSequential(database, output, *search, how);
}

}  // namespace gambix
