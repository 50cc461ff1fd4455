/*
 * Serves the headers and moves of the games a plan processes from a window in memory, which is
 * replaced when a game outside it is asked for. Loading picks the next run of wanted games in plan
 * order, then reads them in file order into one text per batch. rank_ joins the two orders: it
 * leads from a slot to its entry in places_, which says where in arenas_ the game lies. The search
 * for the next run only moves forward, which is why games must be asked for in plan order.
 */
#include "commands/indexing/game_window.h"

#include <algorithm>

#include "commands/indexing/range_games.h"
#include "pgn/pgn.h"

namespace gambix {

// The entries and the file order are kept by reference and must outlive the window; the plan is
// read only here.
GameWindow::GameWindow(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                       const std::vector<std::uint32_t>& fileOrder,
                       const std::vector<ReduceEvent>& plan, std::int64_t windowBytes,
                       std::size_t inFlight)
    : pgn_(pgn),
      entries_(entries),
      fileOrder_(fileOrder),
      windowBytes_(windowBytes),
      inFlight_(inFlight),
      rank_(entries.size(), -1) {
    for (const ReduceEvent& event : plan) {
        if (event.kind == ReduceEventKind::processing) wanted_.push_back(event.slot);
    }
}

GameWindow::Text GameWindow::game(std::int32_t slot) {
    if (rank_[slot] < 0) load(slot);
    const Place& at = places_[rank_[slot]];
    const std::string_view all(arenas_[at.arena]);
    return {all.substr(at.headers, at.moves - at.headers), all.substr(at.moves, at.end - at.moves)};
}

// The window becomes the wanted games from `slot` on, as many as fit.
void GameWindow::load(std::int32_t slot) {
    // Resetting just the old window's ranks costs its own size, not that of the whole index.
    for (std::int32_t old : windowSlots_) rank_[old] = -1;
    windowSlots_.clear();
    while (next_ < wanted_.size() && wanted_[next_] != slot) ++next_;
    // The sum is checked before a game is added, so the last one may overshoot: with windowBytes
    // 100 and ranges of 60 bytes each, two games go in.
    std::int64_t bytes = 0;
    while (next_ < wanted_.size() && (windowSlots_.empty() || bytes < windowBytes_)) {
        const std::int32_t member = wanted_[next_++];
        const PGIEntry& entry = entries_[member];
        bytes +=
            std::max<std::int64_t>(std::int64_t{entry.gameEnd} - std::int64_t{entry.gameStart}, 0);
        rank_[member] = static_cast<std::int32_t>(windowSlots_.size());
        windowSlots_.push_back(member);
    }
    places_.assign(windowSlots_.size(), Place{});
    readWindow();
}

// The texts of the window's games go one after another into one text per
// batch, in file order: no allocation per game.
void GameWindow::readWindow() {
    // Dropping the old texts first avoids holding two windows at once.
    arenas_.clear();
    std::vector<std::uint32_t> slots;
    slots.reserve(windowSlots_.size());
    // Picking from fileOrder_ puts the window's slots in file order without a sort.
    for (std::uint32_t slot : fileOrder_) {
        if (rank_[slot] >= 0) slots.push_back(slot);
    }
    struct Batch {
        std::string text;
        std::vector<Place> places;  // by game of the batch
        PGNGameReader reader;
        Game game;
    };
    const auto work = [this](std::span<const std::uint32_t> batch, RangeBlock& block, Batch& out) {
        out.text.clear();
        out.places.clear();
        for (std::uint32_t slot : batch) {
            const PGIEntry& e = entries_[slot];
            // Every wanted game was read once already; a file that changed
            // since then leaves the game empty, as a failed read would.
            Place place;
            // Offsets, not views, since the text may move as it grows.
            place.headers = out.text.size();
            const std::span<const char> bytes = block.bytesOf(e);
            if (!bytes.empty() && out.reader.readGameBytes(bytes, e.gameStart, out.game)) {
                out.text.append(out.game.headers.allLines());
                place.moves = out.text.size();
                out.text.append(out.game.moveText);
            } else {
                // With all three offsets equal, both texts come out empty.
                place.moves = out.text.size();
            }
            place.end = out.text.size();
            out.places.push_back(place);
        }
    };
    // Counts games across batches to find whose place each is. This relies on batches arriving in
    // the order of slots, and on work adding a place even for a game it could not read.
    std::size_t taken = 0;
    const auto consume = [&](Batch& out) {
        const std::size_t arena = arenas_.size();
        for (Place place : out.places) {
            place.arena = arena;
            places_[static_cast<std::size_t>(rank_[slots[taken++]])] = place;
        }
        arenas_.push_back(std::move(out.text));
        return true;
    };
    forEachRangeBatch<Batch>(pgn_, entries_, slots, work, consume, inFlight_);
}

}  // namespace gambix
