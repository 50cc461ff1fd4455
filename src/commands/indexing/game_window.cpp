#include "commands/indexing/game_window.h"

#include <algorithm>

#include "pgn/pgn.h"

namespace gambix {

GameWindow::GameWindow(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                       const std::vector<std::uint32_t>& fileOrder,
                       const std::vector<ReduceEvent>& plan, std::int64_t windowBytes)
    : pgn_(pgn),
      entries_(entries),
      fileOrder_(fileOrder),
      windowBytes_(windowBytes),
      rank_(entries.size(), -1) {
    for (const ReduceEvent& event : plan) {
        if (event.kind == ReduceEventKind::processing) wanted_.push_back(event.slot);
    }
}

GameWindow::Text GameWindow::game(std::int32_t slot) {
    if (rank_[slot] < 0) load(slot);
    const Place& at = places_[rank_[slot]];
    const std::string_view all(arena_);
    return {all.substr(at.headers, at.moves - at.headers), all.substr(at.moves, at.end - at.moves)};
}

// The window becomes the wanted games from `slot` on, as many as fit.
void GameWindow::load(std::int32_t slot) {
    for (std::int32_t old : windowSlots_) rank_[old] = -1;
    windowSlots_.clear();
    while (next_ < wanted_.size() && wanted_[next_] != slot) ++next_;
    std::int64_t bytes = 0;
    while (next_ < wanted_.size() && (windowSlots_.empty() || bytes < windowBytes_)) {
        const std::int32_t member = wanted_[next_++];
        const PGIEntry& entry = entries_[member];
        bytes +=
            std::max<std::int64_t>(std::int64_t{entry.gameEnd} - std::int64_t{entry.gameStart}, 0);
        rank_[member] = static_cast<std::int32_t>(windowSlots_.size());
        windowSlots_.push_back(member);
    }
    // A game's text is its range's lines, each ending in one LF, after one
    // LF of its own: at most the range's bytes and two more.
    places_.assign(windowSlots_.size(), Place{});
    arena_.clear();
    arena_.reserve(static_cast<std::size_t>(bytes) + 2 * windowSlots_.size());
    readWindow();
}

// The texts of the window go one after another into one arena, in file
// order: no allocation per game, and the arena's room is kept from one
// window to the next.
void GameWindow::readWindow() {
    BlockRangeReader ranges(pgn_);
    Game game;
    for (std::uint32_t slot : fileOrder_) {
        const std::int32_t rank = rank_[slot];
        if (rank < 0) continue;
        // Every wanted game was read once already; a file that changed
        // since then leaves the game empty, as a failed read would.
        Place& place = places_[rank];
        place.headers = arena_.size();
        if (ranges.read(game, entries_[slot].gameStart, entries_[slot].gameEnd)) {
            arena_.append(game.headers.allLines());
            place.moves = arena_.size();
            arena_.append(game.moveText);
        } else {
            place.moves = arena_.size();
        }
        place.end = arena_.size();
    }
}

}  // namespace gambix
