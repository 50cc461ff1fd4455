// The games a REDUCE plan writes, fetched a window at a time: each window
// is a run of them in plan order, read in one pass over the file in file
// order (on every thread, in batches of neighbouring ranges), so that
// games are never read one by one at random.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/indexing/reduce_plan.h"
#include "index/index.h"
#include "platform/platform.h"

namespace gambix {

class GameWindow {
  public:
    // A window holds at least one game, and further games while the bytes
    // of their ranges come to less than windowBytes.
    static constexpr std::int64_t defaultWindowBytes = 256 << 20;

    // fileOrder lists the slots of entries in ascending order of
    // gameStart; the plan's "processing" events name the games wanted.
    GameWindow(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
               const std::vector<std::uint32_t>& fileOrder, const std::vector<ReduceEvent>& plan,
               std::int64_t windowBytes = defaultWindowBytes, std::size_t inFlight = 0);

    struct Text {
        std::string_view headers;  // the header lines, one after another
        std::string_view moves;    // the move text
    };

    // The header lines and move text of a wanted slot, as readGameRange
    // gives them, valid until the next call; both empty when its range can
    // no longer be read. Slots must be asked for in plan order.
    Text game(std::int32_t slot);

  private:
    void load(std::int32_t slot);
    void readWindow();

    platform::InputFile& pgn_;
    const std::vector<PGIEntry>& entries_;
    const std::vector<std::uint32_t>& fileOrder_;
    std::int64_t windowBytes_;
    std::size_t inFlight_;              // batches read at once (0: as many as the threads want)
    std::vector<std::int32_t> wanted_;  // in plan order
    std::size_t next_ = 0;              // the first wanted game not loaded yet
    std::vector<std::int32_t> rank_;    // by slot: its place in the window, or -1
    std::vector<std::int32_t> windowSlots_;
    struct Place {
        std::size_t arena = 0;    // the text of the batch that read the game
        std::size_t headers = 0;  // where its header lines begin in that text
        std::size_t moves = 0;    // ... its move text
        std::size_t end = 0;      // ... and where it ends
    };
    std::vector<Place> places_;        // by place in the window
    std::vector<std::string> arenas_;  // by batch, in file order
};

}  // namespace gambix
