// REDUCE's decisions for a database of any size, in bounded memory: the
// same events as planReduce, in the same order, with nothing per game held
// in memory but a few bits. What planReduce keeps in tables is streamed
// from runs in the workspace instead:
//
//  - every game's bare moves, with its slot and the three fields of the
//    pre-test, are sorted by (bare moves, slot) into one table of fixed
//    records; as in planReduce, the games whose bare moves begin with a
//    run's text (a run: equal texts) form one range of the table, the run's
//    subtree;
//  - for each member s of a run, the first few slots before s in its
//    subtree that pass the pre-test with s are found (candidates), and
//    sorted by s;
//  - the walk in slot order keeps a survivor bit per game: a game's move
//    reference is its first candidate still alive (the subtree is read
//    again only when every candidate was left out and more exist), its
//    header reference the first survivor of its header group, kept only
//    while the walk is in the group's run of equal sort keys;
//  - the games left out are sorted by their survivor, and the events are
//    played from the survivors in slot order and those.
//
// The games come from a ReduceGames source: the database (REDUCE) or a
// table (tests, against planReduce).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/indexing/range_games.h"
#include "commands/indexing/reduce_plan.h"
#include "index/index.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

// The games of a REDUCE run, by slot: slots are the index's record
// numbers; the usable ones (ranges that lie within the file) are given,
// the others never.
class ReduceGames {
  public:
    virtual ~ReduceGames() = default;
    // One past the last slot.
    virtual std::int32_t slotCount() const = 0;
    // Every usable entry in slot order.
    virtual platform::Done forEachEntry(
        const std::function<void(std::int32_t slot, const PGIEntry& entry)>& take) = 0;
    // Every usable game read by its range, each once, in any order: what
    // reading it found, and its bare moves when it was read.
    virtual platform::Done forEachGame(
        const std::function<void(std::int32_t slot, const PGIEntry& entry, RangeGame::Kind kind,
                                 std::string_view bare)>& take) = 0;
    // The threads forEachGame reads with, while its take is called (0:
    // every thread of the run).
    virtual int readingThreads() const { return 0; }
    // The whole header of a game read by its range (wholeHeaderText), or
    // nothing when it cannot be read.
    virtual std::optional<std::string> wholeHeader(std::int32_t slot, const PGIEntry& entry) = 0;
};

// Where each survivor's game lies: records of survivorRecordSize bytes in
// slot order (slot, then gameStart and gameEnd as 64-bit numbers).
inline constexpr std::size_t survivorRecordSize = 20;
struct SurvivorRecord {
    std::int32_t slot = 0;
    std::int64_t gameStart = 0;
    std::int64_t gameEnd = 0;
};
SurvivorRecord decodeSurvivor(const char* record);

struct ReducePlayer {
    // Called once, before the first event, with the survivors' file.
    std::function<void(const SpillFile& survivors)> start;
    // Each event in order; for a duplicate, the entry holds the White,
    // Black, Event, Date and ECO of the game left out.
    std::function<void(const ReduceEvent& event, const PGIEntry& entry)> play;
};

struct ExternalReduceLimits {
    std::int64_t memoryBytes = defaultMemoryBudget;
    // How many candidates are kept per game.
    int candidates = 8;
};

// Plans REDUCE over the games and plays its events; a failure to write or
// read a run, naming its file (nothing is played then).
platform::Done playReduceExternally(ReduceGames& games, const ExternalReduceLimits& limits,
                                    const ReducePlayer& player);

}  // namespace gambix
