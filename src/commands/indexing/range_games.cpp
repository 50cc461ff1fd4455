/*
 * Turns index entries into games by reading their byte ranges in batches. The slots to read are
 * picked in file order, then forEachRangeBatch has a RangeBlock fetch each batch's bytes with one
 * read and a worker cut them into games, gathering bare moves and whole headers in buffers that
 * belong to the batch. The consumer then rebuilds each game as views into those buffers and passes
 * it to take, in the order of the slots.
 */
#include "commands/indexing/range_games.h"

#include <algorithm>
#include <string>

#include "pgn/pgn.h"
#include "support/support.h"

namespace gambix {

void RangeBlock::read(const platform::InputFile& pgn, std::span<const PGIEntry> entries,
                      std::span<const std::uint32_t> slots) {
    pgn_ = &pgn;
    failed_ = false;
    // The slots ascend by gameStart, so the first range that is not empty gives the lowest start.
    // Ends need not ascend when ranges overlap, hence the maximum.
    std::int64_t low = -1;
    std::int64_t high = -1;
    for (std::uint32_t slot : slots) {
        const PGIEntry& e = entries[slot];
        if (rangebatch::isEmpty(e)) continue;
        if (low < 0) low = e.gameStart;
        high = std::max<std::int64_t>(high, e.gameEnd);
    }
    low_ = std::max<std::int64_t>(low, 0);
    end_ = low_;
    if (low < 0) return;
    block_.resize(static_cast<std::size_t>(high - low));
    const platform::Result<std::size_t> got =
        pgn.readAtFromAnyThread(block_.data(), block_.size(), low);
    if (got) {
        // A short read keeps the ranges that arrived whole: for [100, 400) and [400, 900), 500
        // bytes read give end_ = 600, so bytesOf still serves the first and returns nothing for
        // the second.
        end_ = low + static_cast<std::int64_t>(*got);
    } else {
        // One bad place costs only the games whose own ranges hold it.
        failed_ = true;
    }
}

std::span<const char> RangeBlock::bytesOf(const PGIEntry& e) {
    if (rangebatch::isEmpty(e)) return {};
    const auto size = static_cast<std::size_t>(e.gameEnd - e.gameStart);
    if (failed_) {
        alone_.resize(size);
        const platform::Result<std::size_t> got =
            pgn_->readAtFromAnyThread(alone_.data(), size, e.gameStart);
        if (!got || *got < size) return {};
        return std::span<const char>(alone_.data(), size);
    }
    if (e.gameStart < low_ || e.gameEnd > end_) return {};
    return std::span<const char>(block_.data() + (e.gameStart - low_), size);
}

namespace {

// What one batch gave, by game; texts and headers kept from batch to
// batch with their buffers.
struct BatchGames {
    // Results are held as offsets and indexes, not as views or pointers, because bare and wholes
    // may reallocate while the batch is still being worked on.
    struct Outcome {
        std::uint32_t slot;
        RangeGame::Kind kind;
        std::size_t bareEnd;  // where its bare moves end in bare
        std::int32_t whole;   // its header in wholes, or -1
    };
    std::vector<Outcome> outcomes;
    std::string bare;
    std::vector<WholeHeader> wholes;
    // How many of wholes belong to the current batch; those past it are left from earlier batches
    // and are overwritten before the vector grows.
    std::size_t wholeCount = 0;
    std::string moves;
    PGNGameReader reader;
    Game game;
};

}  // namespace

void readRangeGames(const platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                    const std::vector<std::uint32_t>& fileOrder,
                    const std::vector<bool>& wantsWhole, bool allMoves,
                    const std::function<void(const RangeGame&)>& take) {
    std::vector<std::uint32_t> slots;
    slots.reserve(allMoves ? fileOrder.size() : 0);
    for (std::uint32_t slot : fileOrder) {
        if (allMoves || wantsWhole[slot]) slots.push_back(slot);
    }
    const auto work = [&](std::span<const std::uint32_t> batch, RangeBlock& block,
                          BatchGames& out) {
        out.outcomes.clear();
        out.bare.clear();
        out.wholeCount = 0;
        for (std::uint32_t slot : batch) {
            const PGIEntry& e = entries[slot];
            const std::span<const char> bytes = block.bytesOf(e);
            // Starting bareEnd at the current size gives a game without moves an empty piece:
            // lengths 30, 0 and 50 give ends 30, 30 and 80.
            BatchGames::Outcome outcome{slot, RangeGame::Kind::unreadable, out.bare.size(), -1};
            if (!bytes.empty() && bytes.front() != '[') {
                outcome.kind = RangeGame::Kind::notAGame;
            } else if (!bytes.empty() && out.reader.readGameBytes(bytes, e.gameStart, out.game)) {
                outcome.kind = RangeGame::Kind::read;
                if (allMoves) {
                    normalizeMovesInto(out.game.moveText, out.moves);
                    out.bare.append(out.moves);
                    outcome.bareEnd = out.bare.size();
                }
                if (wantsWhole[slot]) {
                    out.game.headers.parseTags();
                    if (out.wholeCount == out.wholes.size()) out.wholes.emplace_back();
                    out.wholes[out.wholeCount] = wholeHeaderOf(out.game.headers);
                    outcome.whole = static_cast<std::int32_t>(out.wholeCount++);
                }
            }
            out.outcomes.push_back(outcome);
        }
    };
    ProgressLine line(Console::instance(), "Reading the games",
                      static_cast<std::int64_t>(slots.size()));
    // The views and the whole pointer given to take last only for that call, since the batch's
    // buffers are used again; take must copy what it keeps.
    const auto consume = [&](const BatchGames& out) {
        line.advance(static_cast<std::int64_t>(out.outcomes.size()));
        std::size_t bareBegin = 0;
        for (const BatchGames::Outcome& outcome : out.outcomes) {
            RangeGame game;
            game.slot = outcome.slot;
            game.kind = outcome.kind;
            game.bare = std::string_view(out.bare).substr(bareBegin, outcome.bareEnd - bareBegin);
            bareBegin = outcome.bareEnd;
            if (outcome.whole >= 0)
                game.whole = &out.wholes[static_cast<std::size_t>(outcome.whole)];
            take(game);
        }
        return true;
    };
    forEachRangeBatch<BatchGames>(pgn, entries, slots, work, consume);
}

}  // namespace gambix
