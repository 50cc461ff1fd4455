// REDUCE and REDUCEQUICK: a copy of a database without duplicate games, in
// index order. Which games go and in what order they are reported is
// decided by planReduce; this routine finds or builds the index, reads the
// games' bare moves (or keeps them from the build, which reads every game
// anyway), and plays the plan out on the console and the output.
#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

#include "commands/files/files.h"
#include "commands/indexing/indexing.h"
#include "commands/indexing/reduce_plan.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// The slots of entries in ascending order of gameStart (equal starts in
// slot order): the order in which the games' bytes are read.
std::vector<std::uint32_t> slotsInFileOrder(const std::vector<PGIEntry>& entries) {
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].gameStart < entries[b].gameStart;
    });
    return order;
}

void printDuplicate(const char* kind, std::int32_t of, std::int32_t slot, const PGIEntry& c) {
    printMessage("\rLeaving out [%s] duplicate of #%.7ld:\n   %.7ld> %s vs. %s, %s %s [ECO=%s]\n",
                 kind, static_cast<long>(of) + 1, static_cast<long>(slot) + 1, c.white.c_str(),
                 c.black.c_str(), c.event.c_str(), c.date.c_str(), c.eco.c_str());
}

// The bare moves of every game as the index build read them, in file
// order, with the byte range each came from.
struct BuildMoves {
    BareMoveTable moves;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// Finds a usable index or builds one; the path of the PGI file to open,
// or nothing when building was impossible. A build keeps the games' bare
// moves in built.
std::optional<std::string> findOrBuildIndex(const std::string& inPath, std::string& shownIn,
                                            BuildMoves& built) {
    auto existing = openIndexFor(inPath);
    // Every entry an index announces is loaded, so one that announces more
    // records than it holds (a damaged file, which may claim billions) is
    // built anew rather than loaded.
    if (existing->ready() && existing->holdsAnnouncedRecords()) {
        printMessage("Using existing Index (PGI) file %s\n", existing->pgiShownPath().c_str());
        return existing->pgiPath();
    }
    // An index that is there but out of date or damaged has been announced
    // with its count already.
    const bool stale = existing->entryCount() > 0;
    existing.reset();
    if (!stale) printMessage("An Index (PGI) file could not be found for %s\n", shownIn.c_str());
    printMessage("Creating PGI file...\n");
    PGNIndexFile build(inPath);
    shownIn = toUpper(inPath);
    if (build.tooLarge()) {
        printFailure("%s is too large to be indexed.\n", shownIn.c_str());
        return std::nullopt;
    }
    if (!build.ready()) return std::nullopt;
    // Bare moves are never longer than the file: reserving its size spares
    // copies of a growing arena, and pages never used are never touched.
    if (const auto status = platform::fileStatus(inPath)) {
        built.moves.reserve(static_cast<std::size_t>(std::max<std::int64_t>(status->size, 0)));
    }
    std::string bare;
    build.generate([&built, &bare](const PGNGameReader& game) {
        normalizeMovesInto(game.moveText, bare);
        built.moves.add(bare);
        built.ranges.emplace_back(game.gameStart, game.gameEnd);
    });
    return build.pgiPath();
}

// The bare moves of every game by its byte range, read in file order.
void readBareMoves(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                   const std::vector<std::uint32_t>& fileOrder, BareMoveTable& moves) {
    // Bare moves are never longer than their range: reserving the ranges'
    // total (at most the file's size) spares copies of a growing arena.
    std::int64_t total = 0;
    for (const PGIEntry& e : entries) total += std::max<std::int64_t>(e.gameEnd - e.gameStart, 0);
    moves.reserve(static_cast<std::size_t>(std::min(total, std::max<std::int64_t>(pgn.size(), 0))));
    BlockRangeReader ranges(pgn);
    PGNGameReader reader;
    std::string bare;
    for (std::uint32_t slot : fileOrder) {
        if (ranges.read(reader, entries[slot].gameStart, entries[slot].gameEnd)) {
            normalizeMovesInto(reader.moveText, bare);
            moves.set(slot, bare);
        } else {
            moves.setUnreadable(slot);
        }
    }
}

// Whether the bare moves an index build kept are those of the index's
// games: the build's k-th game must be the k-th in file order, with the
// same range. Reading a game by its range gives the move text it was read
// with in the build (the range holds exactly the lines that make it up),
// so its bare moves need not be worked out again.
bool builtMovesFit(const BuildMoves& built, const std::vector<PGIEntry>& entries,
                   const std::vector<std::uint32_t>& fileOrder) {
    if (built.ranges.size() != entries.size() || built.moves.size() != entries.size()) return false;
    for (std::size_t k = 0; k < fileOrder.size(); ++k) {
        const PGIEntry& e = entries[fileOrder[k]];
        if (e.gameStart != built.ranges[k].first || e.gameEnd != built.ranges[k].second)
            return false;
    }
    return true;
}

// The games the plan writes, fetched a window at a time: each window is a
// run of them in plan order, read in one pass over the file in file order,
// so that games are never read one by one at random.
class GameWindow {
  public:
    GameWindow(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
               const std::vector<std::uint32_t>& fileOrder, const std::vector<ReduceEvent>& plan)
        : pgn_(pgn), entries_(entries), fileOrder_(fileOrder), rank_(entries.size(), -1) {
        for (const ReduceEvent& event : plan) {
            if (event.kind == ReduceEventKind::processing) wanted_.push_back(event.slot);
        }
    }

    struct Text {
        std::string_view headers;  // the header lines, one after another
        std::string_view moves;    // the move text
    };

    // The header lines and move text of a wanted slot, as readGameRange
    // gives them, valid until the next call. Slots must be asked for in
    // plan order.
    Text game(std::int32_t slot) {
        if (rank_[static_cast<std::size_t>(slot)] < 0) load(slot);
        const Place& at = places_[static_cast<std::size_t>(rank_[static_cast<std::size_t>(slot)])];
        const std::string_view all(arena_);
        return {all.substr(at.headers, at.moves - at.headers),
                all.substr(at.moves, at.end - at.moves)};
    }

  private:
    static constexpr std::int64_t windowBytes = 256 << 20;

    void load(std::int32_t slot) {
        for (std::int32_t s : windowSlots_) rank_[static_cast<std::size_t>(s)] = -1;
        windowSlots_.clear();
        while (next_ < wanted_.size() && wanted_[next_] != slot) ++next_;
        std::int64_t bytes = 0;
        while (next_ < wanted_.size() && (windowSlots_.empty() || bytes < windowBytes)) {
            const std::int32_t s = wanted_[next_++];
            const PGIEntry& e = entries_[static_cast<std::size_t>(s)];
            bytes += std::max<std::int64_t>(e.gameEnd - e.gameStart, 0);
            rank_[static_cast<std::size_t>(s)] = static_cast<std::int32_t>(windowSlots_.size());
            windowSlots_.push_back(s);
        }
        // The texts of the window go one after another into one arena, in
        // file order: no allocation per game, and the arena's room is kept
        // from one window to the next. A game's text is its range's lines,
        // each ending in one LF, after one LF of its own: at most the
        // range's bytes and two more.
        places_.assign(windowSlots_.size(), Place{});
        arena_.clear();
        arena_.reserve(static_cast<std::size_t>(bytes) + 2 * windowSlots_.size());
        BlockRangeReader ranges(pgn_);
        PGNGameReader reader;
        for (std::uint32_t s : fileOrder_) {
            const std::int32_t r = rank_[s];
            if (r < 0) continue;
            // Every wanted game was read once already; a file that changed
            // since then leaves the game empty, as a failed read would.
            Place& place = places_[static_cast<std::size_t>(r)];
            place.headers = arena_.size();
            if (ranges.read(reader, entries_[s].gameStart, entries_[s].gameEnd)) {
                arena_.append(reader.headers.allLines());
                place.moves = arena_.size();
                arena_.append(reader.moveText);
            } else {
                place.moves = arena_.size();
            }
            place.end = arena_.size();
        }
    }

    platform::InputFile& pgn_;
    const std::vector<PGIEntry>& entries_;
    const std::vector<std::uint32_t>& fileOrder_;
    std::vector<std::int32_t> wanted_;
    std::size_t next_ = 0;
    std::vector<std::int32_t> rank_;  // slot -> place in the window, or -1
    std::vector<std::int32_t> windowSlots_;
    struct Place {
        std::size_t headers = 0;  // where a game's header lines begin in arena_
        std::size_t moves = 0;    // ... its move text
        std::size_t end = 0;      // ... and where it ends
    };
    std::vector<Place> places_;  // by place in the window
    std::string arena_;
};

}  // namespace

void reduceCommand(const std::string& workspace, const std::string& inPath,
                   const std::string& outPath) {
    reduceCommand(workspace, inPath, inPath, outPath);
}

void reduceCommand(const std::string&, const std::string& inPath, const std::string& shownInPath,
                   const std::string& outPath) {
    std::string shownIn = shownInPath;
    if (!checkAccess(inPath, shownIn)) return;
    BufferedOutputFile output(outPath);
    if (!output.isOpen()) {
        printFailure("Error creating file %s.\n", outPath.c_str());
        return;
    }
    BuildMoves built;
    const std::optional<std::string> pgiFile = findOrBuildIndex(inPath, shownIn, built);
    if (!pgiFile) {
        Console::instance().markFailure();
        output.close();
        return;
    }
    PGNIndexFile index(*pgiFile);
    if (!index.ready()) {
        Console::instance().markFailure();
        output.close();
        return;
    }
    platform::InputFile pgn;
    if (!pgn.open(inPath)) {
        printFailure("Error opening %s for reading.\n", shownIn.c_str());
        output.close();
        return;
    }
    const auto status = platform::fileStatus(inPath);
    printMessage("Reducing [FULL] file %s (%ld bytes)...\n", shownIn.c_str(),
                 static_cast<long>(status ? status->size : 0));
    index.loadAllEntries();
    const std::vector<PGIEntry>& entries = index.entryList();
    printMessage("\nRead %ld index entries.\n", static_cast<long>(entries.size()));
    if (entries.empty()) {
        output.close();
        return;
    }

    const std::vector<std::uint32_t> fileOrder = slotsInFileOrder(entries);
    std::vector<ReduceEvent> plan;
    {
        BareMoveTable moves;
        if (builtMovesFit(built, entries, fileOrder)) {
            moves = std::move(built.moves);
            moves.renumber(fileOrder);
        } else {
            moves.resize(entries.size());
            readBareMoves(pgn, entries, fileOrder, moves);
        }
        built = BuildMoves();
        plan = planReduce(entries, moves);
    }

    long duplicates = 0;
    GameWindow window(pgn, entries, fileOrder, plan);
    GameWindow::Text game;
    for (const ReduceEvent& event : plan) {
        const PGIEntry& e = entries[static_cast<std::size_t>(event.slot)];
        switch (event.kind) {
            case ReduceEventKind::processing:
                game = window.game(event.slot);
                printMessage("\rProcessing game %ld", static_cast<long>(event.slot) + 1);
                break;
            case ReduceEventKind::headerDuplicate:
                ++duplicates;
                printDuplicate("header", event.of, event.slot, e);
                break;
            case ReduceEventKind::moveDuplicate:
                ++duplicates;
                printDuplicate("move", event.of, event.slot, e);
                break;
            case ReduceEventKind::write:
                output.writeText(game.headers);
                output.write(game.moves);
                output.writeText("\n");
                break;
            case ReduceEventKind::referenceReadError:
                printFailure("Error reading PGN entry #%ld from database.\n",
                             static_cast<long>(event.slot) + 1);
                break;
            case ReduceEventKind::candidateReadError:
                printFailure("\rError reading PGN entry #%ld from database.\n",
                             static_cast<long>(event.slot) + 1);
                break;
        }
    }

    printMessage("\n");
    index.freeEntryList();
    printMessage("Found %ld duplicates in %s.\n", duplicates, shownIn.c_str());
    pgn.close();
    output.close();
}

}  // namespace gambix
