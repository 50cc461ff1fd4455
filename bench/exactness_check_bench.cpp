// Checks the fast index sort and the fast duplicate plan against the
// literal rules on the first games of a real database:
//   exactness_check_bench FILE.pgn SORT_GAMES REDUCE_GAMES
// Prints the time of each version and whether their results are equal;
// exits 1 when they differ. (The literal versions are quadratic: keep the
// counts to some 100,000 for the sort and some 20,000 for the plan.)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support_files/literal_reference.h"
#include "commands/indexing/reduce_plan.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

namespace {
double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE.pgn SORT_GAMES REDUCE_GAMES\n", argv[0]);
        return 2;
    }
    const std::size_t sortGames = std::strtoul(argv[2], nullptr, 10);
    const std::size_t reduceGames = std::strtoul(argv[3], nullptr, 10);
    gambix::TextReader in;
    if (!in.open(argv[1])) return 2;
    std::vector<gambix::PGIEntry> entries;
    gambix::BareMoveTable moves;
    gambix::PGNGameReader reader;
    while (entries.size() < std::max(sortGames, reduceGames) && reader.readNextGame(in)) {
        entries.emplace_back().fillFromGame(reader);
        moves.add(gambix::normalizeMoves(reader.moveText));
    }
    bool same = true;
    {
        std::vector<gambix::PGIEntry> part(
            entries.begin(),
            entries.begin() + static_cast<std::ptrdiff_t>(std::min(sortGames, entries.size())));
        double t0 = seconds();
        auto fast = gambix::binaryInsertionOrder(part);
        double t1 = seconds();
        auto literal = gambix::testing::literalInsertionOrder(part);
        double t2 = seconds();
        std::printf("sort of %zu entries: fast %.3f s, literal %.3f s, %s\n", part.size(), t1 - t0,
                    t2 - t1, fast == literal ? "same order" : "DIFFERENT ORDER");
        same = same && fast == literal;
    }
    {
        const std::size_t count = std::min(reduceGames, entries.size());
        std::vector<gambix::PGIEntry> part(entries.begin(),
                                           entries.begin() + static_cast<std::ptrdiff_t>(count));
        gambix::BareMoveTable partMoves;
        for (std::size_t k = 0; k < count; ++k) partMoves.add(moves.at(k));
        // In index order, as REDUCE sees them.
        auto order = gambix::binaryInsertionOrder(part);
        std::vector<gambix::PGIEntry> sorted;
        gambix::BareMoveTable sortedMoves;
        for (auto k : order) {
            sorted.push_back(part[k]);
            sortedMoves.add(partMoves.at(k));
        }
        double t0 = seconds();
        auto fast = gambix::planReduce(sorted, sortedMoves);
        double t1 = seconds();
        auto literal = gambix::testing::literalReduce(sorted, sortedMoves);
        double t2 = seconds();
        std::size_t removed = 0;
        for (const auto& e : fast)
            removed += e.kind == gambix::ReduceEventKind::headerDuplicate ||
                       e.kind == gambix::ReduceEventKind::moveDuplicate;
        std::printf("reduce plan of %zu games (%zu duplicates): fast %.3f s, literal %.3f s, %s\n",
                    count, removed, t1 - t0, t2 - t1,
                    fast == literal ? "same events" : "DIFFERENT EVENTS");
        same = same && fast == literal;
    }
    return same ? 0 : 1;
}
