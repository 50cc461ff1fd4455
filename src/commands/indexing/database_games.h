// The games of a REDUCE run as an index file and its PGN database give
// them, for the external plan: entries streamed from the index, and games
// read by their ranges in file order (the entries sorted by gameStart in
// runs) on every thread, as readRangeGames reads them.
#pragma once

#include <cstdint>
#include <string>

#include "commands/indexing/reduce_external.h"
#include "pgn/pgn.h"

namespace gambix {

class DatabaseGames : public ReduceGames {
  public:
    // sortBytes bounds the sort of the entries into file order.
    DatabaseGames(std::string pgiPath, const platform::InputFile& pgn, std::int32_t entryCount,
                  std::int64_t sortBytes);

    std::int32_t slotCount() const override { return entryCount_; }
    platform::Done forEachEntry(
        const std::function<void(std::int32_t, const PGIEntry&)>& take) override;
    platform::Done forEachGame(
        const std::function<void(std::int32_t, const PGIEntry&, RangeGame::Kind, std::string_view)>&
            take) override;
    std::optional<std::string> wholeHeader(std::int32_t slot, const PGIEntry& entry) override;
    int readingThreads() const override;

  private:
    // Each batch in flight holds a few MiB (its block, games and bare
    // moves): a small budget keeps fewer of them, on as many threads.
    std::size_t batchesInFlight() const;

    std::string pgiPath_;
    const platform::InputFile& pgn_;
    std::int32_t entryCount_;
    std::int64_t sortBytes_;
    std::int64_t fileSize_;
    RangeBlock block_;
    PGNGameReader reader_;
    Game game_;
};

}  // namespace gambix
