// The fast index sort and the fast duplicate plan against the literal
// rules on the first games of the large corpus files: real keys, real
// duplicate headers and real move texts, where the seeded random databases
// of the unit tests have only planted ones. (The literal versions are
// quadratic, so only the first games are taken.)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/indexing/reduce_plan.h"
#include "corpus/corpus_groups.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "support_files/literal_reference.h"

namespace gambix {
namespace {

constexpr std::size_t sortGames = 6000;
constexpr std::size_t planGames = 3000;

class LiteralAgreement : public ::testing::TestWithParam<std::string> {};

TEST_P(LiteralAgreement, FastSortAndPlanMatchTheLiteralRulesOnRealGames) {
    if (!testing::corpusRoot()) GTEST_SKIP() << testing::corpusMissingNotice;
    auto files = testing::corpusGroupFiles(GetParam());
    ASSERT_EQ(files.size(), 1u) << GetParam();
    TextReader in;
    ASSERT_TRUE(in.open(files[0].string())) << files[0];
    std::vector<PGIEntry> entries;
    std::vector<WholeHeader> whole;
    BareMoveTable moves;
    PGNGameReader reader;
    Game read;
    while (entries.size() < sortGames && reader.readNextGame(in, read)) {
        entries.emplace_back().fillFromGame(read);
        whole.push_back(wholeHeaderOf(read.headers));
        moves.add(normalizeMoves(read.moveText));
    }
    ASSERT_GE(entries.size(), planGames);

    EXPECT_EQ(binaryInsertionOrder(entries), testing::literalInsertionOrder(entries));

    // The plan sees the games in index order, as REDUCE does.
    std::vector<PGIEntry> part(entries.begin(),
                               entries.begin() + static_cast<std::ptrdiff_t>(planGames));
    std::vector<PGIEntry> sorted;
    std::vector<WholeHeader> sortedWhole;
    BareMoveTable sortedMoves;
    for (auto k : binaryInsertionOrder(part)) {
        sorted.push_back(part[k]);
        sortedWhole.push_back(whole[k]);
        sortedMoves.add(moves.at(k));
    }
    const auto plan = planReduce(sorted, sortedMoves,
                                 testing::neededWholeHeaders(sorted, sortedMoves, sortedWhole));
    EXPECT_EQ(plan, testing::literalReduce(sorted, sortedMoves, sortedWhole));
    const auto removed = std::count_if(plan.begin(), plan.end(), [](const ReduceEvent& e) {
        return e.kind == ReduceEventKind::headerDuplicate ||
               e.kind == ReduceEventKind::moveDuplicate;
    });
    RecordProperty("duplicates", std::to_string(removed));
}

INSTANTIATE_TEST_SUITE_P(Corpus, LiteralAgreement,
                         ::testing::Values("large/pgnmentor-players.pgn",
                                           "large/gnuchess-book_1.02.pgn"),
                         [](const auto& p) { return testing::groupTestName(p.param); });

}  // namespace
}  // namespace gambix
