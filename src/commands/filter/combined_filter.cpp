// filterByAll: FILTER with several criteria, or with a tag criterion. Each
// criterion announces itself in the order typed, as it would alone; a game
// is selected when it meets every one. The summary lines are those of the
// first criterion's kind: numbered by the games written, or, after a move
// block or a position (position= or fen=), by the game's place, with the
// count scanned at the end.
#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "index/index.h"
#include "support/support.h"

namespace gambix {

namespace {

bool recordAnswers(const FilterCriteria& c) {
    switch (c.key) {
        case FilterKey::eco:
        case FilterKey::player:
            return true;
        case FilterKey::tag:
            return c.tag && c.tag->answeredByIndex();
        default:
            return false;
    }
}

struct Tests {
    std::vector<GameTest> games;
    // The tests that replay a game's moves, run after the others: a game
    // that fails a tag test is never replayed.
    std::vector<GameTest> replays;
    std::vector<RecordTest> records;  // filled only when every criterion has one
};

// Announces a criterion and adds its tests; false when it cannot run (its
// reference file gives nothing: the message has been printed).
bool addCriterion(const FilterCriteria& c, Tests& tests) {
    switch (c.key) {
        case FilterKey::eco: {
            printEcoIntro(*c.search);
            const SearchValues values = *c.search;
            const EcoSearch how = ecoSearchOf(values);
            tests.games.emplace_back([values, how](const Game& game, GameTestScratch&) {
                return ecoMatches(game.headers.eco, values.values, how);
            });
            tests.records.emplace_back([values, how](const PGIEntry& entry) {
                return ecoMatches(entry.eco.view(), values.values, how);
            });
            return true;
        }
        case FilterKey::player: {
            printPlayerIntro(*c.search);
            const SearchValues values = *c.search;
            const PlayerSearch how = playerSearchOf(values);
            tests.games.emplace_back([values, how](const Game& game, GameTestScratch&) {
                return playersMatch(game.headers.white, game.headers.black, values.values, how);
            });
            tests.records.emplace_back([values, how](const PGIEntry& entry) {
                return playersMatch(entry.white.view(), entry.black.view(), values.values, how);
            });
            return true;
        }
        case FilterKey::moves:
        case FilterKey::position: {
            std::optional<GameTest> test =
                c.key == FilterKey::moves ? movesTest(c) : positionTest(c);
            if (!test) return false;
            tests.replays.push_back(std::move(*test));
            return true;
        }
        case FilterKey::tag: {
            printMessage("Searching for %s\n", c.text.c_str());
            const TagCriterion tag = *c.tag;
            tests.games.emplace_back(
                [tag](const Game& game, GameTestScratch&) { return tag.matches(game); });
            if (tag.answeredByIndex())
                tests.records.emplace_back(
                    [tag](const PGIEntry& entry) { return tag.matches(entry); });
            return true;
        }
        case FilterKey::fen: {
            printMessage("Searching for %s\n", c.text.c_str());
            const FenCriterion fen = *c.fen;
            tests.replays.emplace_back([fen](const Game& game, GameTestScratch& scratch) {
                return fen.matches(game, scratch.board);
            });
            return true;
        }
        case FilterKey::unrecognised:
            break;
    }
    return false;
}

}  // namespace

bool queryReadsIndex(const FilterQuery& query) {
    if (query.empty() || !recordAnswers(query.front())) return false;
    return std::all_of(query.begin(), query.end(), recordAnswers);
}

long filterByAll(FilterDatabase& database, BufferedOutputFile& output, const FilterQuery& query,
                 PGNIndexReader* index) {
    Tests tests;
    for (const FilterCriteria& c : query) {
        if (!addCriterion(c, tests)) return 0;
    }
    const FilterCriteria& first = query.front();
    if (index != nullptr && index->ready() && queryReadsIndex(query)) {
        const auto rest = [&tests](std::size_t from) {
            return RecordTest([&tests, from](const PGIEntry& entry) {
                for (std::size_t k = from; k < tests.records.size(); ++k) {
                    if (!tests.records[k](entry)) return false;
                }
                return true;
            });
        };
        if (first.key == FilterKey::eco) {
            return filterEcoIndexed(*index, database, output, *first.search,
                                    ecoSearchOf(*first.search), rest(1));
        }
        return copyFromIndexInOrder(*index, database, output, rest(0));
    }
    const GameTest all = [&tests](const Game& game, GameTestScratch& scratch) {
        for (const GameTest& test : tests.games) {
            if (!test(game, scratch)) return false;
        }
        for (const GameTest& test : tests.replays) {
            if (!test(game, scratch)) return false;
        }
        return true;
    };
    const bool byPlace = first.key == FilterKey::moves || first.key == FilterKey::position ||
                         first.key == FilterKey::fen;
    const SequentialCounts counts = filterInSequence(
        database, output, byPlace ? SummaryNumber::read : SummaryNumber::written, all);
    if (byPlace) printMessage("Scanned %ld games.\n", counts.read);
    return counts.written;
}

}  // namespace gambix
