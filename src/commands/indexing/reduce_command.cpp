// REDUCE and REDUCEQUICK: a copy of a database without duplicate games, in
// index order. Which games go and in what order they are reported is
// decided by planReduce; this routine finds or builds the index, reads the
// games' bare moves (or keeps them from the build, which reads every game
// anyway) and the whole headers of the games whose index header another
// shares and may have been cut, passes over records whose range does not begin a game, and
// plays the plan out on the console and the output.
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

#include "commands/databases/databases.h"
#include "commands/indexing/database_games.h"
#include "commands/indexing/indexing.h"
#include "commands/indexing/range_games.h"
#include "commands/indexing/reduce_external.h"
#include "commands/indexing/reduce_plan.h"
#include "commands/indexing/regular_database.h"
#include "commands/indexing/survivor_copy.h"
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
    platform::parallelSort(workerThreads(), order.begin(), order.end(),
                           [&](std::uint32_t a, std::uint32_t b) {
                               if (entries[a].gameStart != entries[b].gameStart)
                                   return entries[a].gameStart < entries[b].gameStart;
                               return a < b;
                           });
    return order;
}

void printDuplicate(const char* kind, std::int32_t of, std::int32_t slot,
                    const PGIEntry& duplicate) {
    Console::instance().printGameLine(
        "\rLeaving out [%s] duplicate of #%.7ld:\n   %.7ld> %s vs. %s, %s %s [ECO=%s]\n", kind,
        static_cast<long>(of) + 1, static_cast<long>(slot) + 1, duplicate.white.c_str(),
        duplicate.black.c_str(), duplicate.event.c_str(), duplicate.date.c_str(),
        duplicate.eco.c_str());
}

// Plays one event out on the console and the output, with the slots the
// messages name (`of` for a duplicate); a duplicate is counted.
void playEvent(const ReduceEvent& event, std::int32_t slot, std::int32_t of, const PGIEntry& entry,
               SurvivorCopier& copier, long& duplicates) {
    switch (event.kind) {
        case ReduceEventKind::processing:
            printMessage("\rProcessing game %ld", static_cast<long>(slot) + 1);
            break;
        case ReduceEventKind::headerDuplicate:
            ++duplicates;
            printDuplicate("header", of, slot, entry);
            break;
        case ReduceEventKind::moveDuplicate:
            ++duplicates;
            printDuplicate("move", of, slot, entry);
            break;
        case ReduceEventKind::write:
            copier.write(entry.gameStart, entry.gameEnd);
            break;
        case ReduceEventKind::referenceReadError:
            printFailure("Error reading PGN entry #%ld from database.\n",
                         static_cast<long>(slot) + 1);
            break;
        case ReduceEventKind::candidateReadError:
            printFailure("\rError reading PGN entry #%ld from database.\n",
                         static_cast<long>(slot) + 1);
            break;
    }
}

// Whether the in-memory plan of a database fits the memory budget. Its
// peak, measured on generated databases (118 MiB at 100,000 games and 69
// MB, 643 MiB at 1,000,000 games and 693 MB), is taken with room to spare
// as 700 bytes a game, a quarter of the file's bytes (the games fetched
// for writing) and 64 MiB; anything larger is planned in runs.
bool planFitsInMemory(std::int64_t games, std::int64_t fileBytes) {
    const std::int64_t estimate = 700 * games + fileBytes / 4 + (std::int64_t{64} << 20);
    return estimate <= memoryBudget();
}

// Before an index is built its games are not counted yet: short games
// take some 256 bytes of a file.
bool planMayFitInMemory(std::int64_t fileBytes) {
    return planFitsInMemory(fileBytes / 256, fileBytes);
}

// The bytes the survivors are read in at a time: large reads gain little
// past a few MiB.
std::int64_t survivorPieceBytes() {
    return std::clamp<std::int64_t>(memoryBudget() / 8, 1 << 16, 16 << 20);
}

// Plans and plays REDUCE in runs written to the workspace; the number of
// games left out, or nothing when a run could not be written or read
// (reported).
std::optional<long> reduceExternally(const std::string& pgiPath, std::int32_t entryCount,
                                     platform::InputFile& pgn, BufferedOutputFile& output) {
    const std::int64_t budget = memoryBudget();
    DatabaseGames games(pgiPath, pgn, entryCount, budget / 4);
    SurvivorCopier copier(pgn, output, survivorPieceBytes());
    long duplicates = 0;
    const ReducePlayer player{nullptr, [&](const ReduceEvent& event, const PGIEntry& entry) {
                                  playEvent(event, event.slot, event.of, entry, copier, duplicates);
                              }};
    const ExternalReduceLimits limits{budget / 2, 8};
    const platform::Done done = playReduceExternally(games, limits, player);
    copier.finish();
    if (!done) {
        reportFailure(done.failure());
        printFailure("Error writing %s\n", done.failure().path.c_str());
        return std::nullopt;
    }
    return duplicates;
}

// The bare moves of every game as the index build read them, in file
// order, with the byte range each came from.
struct BuildMoves {
    BareMoveTable moves;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// Finds a usable index or builds one; the path of the PGI file to open,
// or nothing when building was impossible. A build keeps the games' bare
// moves in built. From the build on, messages show the input upper-cased.
std::optional<std::string> findOrBuildIndex(const DatabasePath& in, PathName& inName,
                                            BuildMoves& built) {
    const std::string& inPath = in.opened;
    auto existing = openAnnouncedIndexFor(inPath);
    // A damaged index (one that announces more records than it holds, or
    // fewer than none) is never ready, so it is built anew, never loaded.
    if (existing->ready()) {
        printMessage("Using existing Index (PGI) file %s\n", existing->shownPath().c_str());
        return existing->path();
    }
    // An index that is there but out of date or damaged has been announced
    // with its count already.
    const bool stale = existing->entryCount() > 0 || existing->damaged();
    existing.reset();
    if (!stale) {
        printMessage("An Index (PGI) file could not be found for %s\n", nameOf(in, inName).c_str());
    }
    printMessage("Creating PGI file...\n");
    inName = PathName::shown;
    if (namesAnIndex(inPath)) {
        // The input is taken for an index itself: it is opened, not built.
        const PGNIndexReader asIndex(inPath);
        announceIndex(asIndex);
        reportUnopenedIndex(asIndex);
        if (!asIndex.ready()) return std::nullopt;
        return asIndex.path();
    }
    PGNIndexWriter build(inPath);
    if (!build.ready()) {
        reportUnopenedIndexWriter(build);
        return std::nullopt;
    }
    // The build keeps the games' bare moves only for a plan that may be
    // made in memory. Bare moves are never longer than the file: reserving
    // its size spares copies of a growing arena, and pages never used are
    // never touched.
    const auto status = platform::fileStatus(inPath);
    const std::int64_t fileBytes = status ? std::max<std::int64_t>(status->size, 0) : 0;
    if (!planMayFitInMemory(fileBytes))
        return generateIndex(build) ? std::optional(build.path()) : std::nullopt;
    built.moves.reserve(static_cast<std::size_t>(fileBytes));
    // The bare moves are worked out on the threads that read the games.
    const GameKeeping keeping{
        [](const Game& game, std::string& bare) { normalizeMovesInto(game.moveText, bare); },
        [&built](const PGIEntry& entry, std::string_view bare) {
            built.moves.add(bare);
            built.ranges.emplace_back(entry.gameStart, entry.gameEnd);
        }};
    const bool written = generateIndex(build, &keeping);
    if (build.tooLarge()) printFailure("%s is too large to be indexed.\n", in.shown.c_str());
    // An index that could not be written leaves the previous one (or none)
    // in its place, which must not be read as the new one.
    if (!written) return std::nullopt;
    return build.path();
}

// The entries whose ranges can be games of the file, and for each its slot
// in the index. A damaged record's slot is empty from the start: it is
// never read, compared or written, and the others keep their numbers.
struct UsableEntries {
    std::vector<PGIEntry> entries;
    std::vector<std::int32_t> slotOf;
};

UsableEntries usableEntries(const std::vector<PGIEntry>& all, std::int64_t fileSize) {
    UsableEntries usable;
    usable.entries.reserve(all.size());
    usable.slotOf.reserve(all.size());
    for (std::size_t slot = 0; slot < all.size(); ++slot) {
        if (!all[slot].rangeLiesWithin(fileSize)) continue;
        usable.entries.push_back(all[slot]);
        usable.slotOf.push_back(static_cast<std::int32_t>(slot));
    }
    return usable;
}

// What the plan needs to know of the games, by place in the usable
// entries: their bare moves, the whole headers of those whose index header
// another shares, and the places whose range, read, does not begin with
// '[' (damaged records, which are then passed over).
struct GameFacts {
    BareMoveTable moves;
    WholeHeaders whole;
    std::vector<std::uint32_t> damaged;
};

// Reads games by their ranges, in file order (on every thread): every
// game when `moves` is given (its bare moves go there), otherwise only
// those whose whole header is needed.
void readRanges(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                const std::vector<std::uint32_t>& fileOrder, const std::vector<bool>& needsWhole,
                BareMoveTable* moves, GameFacts& facts) {
    readRangeGames(
        pgn, entries, fileOrder, needsWhole, moves != nullptr, [&](const RangeGame& game) {
            switch (game.kind) {
                case RangeGame::Kind::notAGame:
                    facts.damaged.push_back(game.slot);
                    if (moves != nullptr) moves->setUnreadable(game.slot);
                    return;
                case RangeGame::Kind::unreadable:
                    if (moves != nullptr) moves->setUnreadable(game.slot);
                    return;
                case RangeGame::Kind::read:
                    if (moves != nullptr) moves->set(game.slot, game.bare);
                    if (game.whole != nullptr)
                        facts.whole.set(static_cast<std::int32_t>(game.slot), *game.whole);
                    return;
            }
        });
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

// The facts of the index's games: the bare moves the build kept when they
// fit, otherwise those of the games read by their ranges; whole headers
// are read only for the games whose index header another shares and may
// have been cut.
GameFacts gameFacts(platform::InputFile& pgn, const std::vector<PGIEntry>& entries,
                    const std::vector<std::uint32_t>& fileOrder, BuildMoves built) {
    std::vector<bool> needsWhole(entries.size(), false);
    for (std::int32_t slot : slotsNeedingWholeHeaders(entries)) needsWhole[slot] = true;
    GameFacts facts;
    facts.whole = WholeHeaders(entries.size());
    const bool fits = builtMovesFit(built, entries, fileOrder);
    if (fits) facts.moves = std::move(built.moves);
    built = BuildMoves();  // its ranges are of no further use
    if (fits) {
        facts.moves.renumber(fileOrder);
        readRanges(pgn, entries, fileOrder, needsWhole, nullptr, facts);
        return facts;
    }
    // Bare moves are never longer than their range: reserving the ranges'
    // total (at most the file's size) spares copies of a growing arena.
    std::int64_t total = 0;
    for (const PGIEntry& e : entries) {
        total += std::max<std::int64_t>(std::int64_t{e.gameEnd} - std::int64_t{e.gameStart}, 0);
    }
    facts.moves.reserve(
        static_cast<std::size_t>(std::min(total, std::max<std::int64_t>(pgn.size(), 0))));
    facts.moves.resize(entries.size());
    readRanges(pgn, entries, fileOrder, needsWhole, &facts.moves, facts);
    return facts;
}

// Takes the damaged places out of the usable entries, and their facts
// with them; the others keep their order and their slots.
void passOverDamaged(UsableEntries& usable, GameFacts& facts) {
    std::vector<bool> damaged(usable.entries.size(), false);
    for (std::uint32_t place : facts.damaged) damaged[place] = true;
    UsableEntries kept;
    GameFacts keptFacts;
    for (std::size_t place = 0; place < usable.entries.size(); ++place) {
        if (damaged[place]) continue;
        const auto now = static_cast<std::int32_t>(kept.entries.size());
        kept.entries.push_back(usable.entries[place]);
        kept.slotOf.push_back(usable.slotOf[place]);
        if (facts.moves.readable(place)) {
            keptFacts.moves.add(facts.moves.at(place));
        } else {
            keptFacts.moves.addUnreadable();
        }
        if (facts.whole.has(static_cast<std::int32_t>(place)))
            keptFacts.whole.copy(now, facts.whole, static_cast<std::int32_t>(place));
    }
    usable = std::move(kept);
    facts = std::move(keptFacts);
}

// Plays the plan out on the console and the output; the number of games
// left out. The plan counts in places of entries; messages name slots.
long playPlan(const std::vector<ReduceEvent>& plan, const std::vector<PGIEntry>& entries,
              const std::vector<std::int32_t>& slotOf, SurvivorCopier& copier) {
    long duplicates = 0;
    ProgressLine line(Console::instance(), "Writing the games",
                      static_cast<std::int64_t>(entries.size()));
    for (const ReduceEvent& event : plan) {
        const PGIEntry& entry = entries[static_cast<std::size_t>(event.slot)];
        const std::int32_t slot = slotOf[static_cast<std::size_t>(event.slot)];
        const bool duplicate = event.kind == ReduceEventKind::headerDuplicate ||
                               event.kind == ReduceEventKind::moveDuplicate;
        const std::int32_t of = duplicate ? slotOf[static_cast<std::size_t>(event.of)] : -1;
        if (event.kind == ReduceEventKind::processing) line.advance(1);
        playEvent(event, slot, of, entry, copier, duplicates);
    }
    return duplicates;
}

// Everything between creating the output and closing it: finding or
// building the index, planning, and writing the games that stay.
void reduceInto(BufferedOutputFile& output, const DatabasePath& in, PathName inName) {
    const std::string& inPath = in.opened;
    BuildMoves built;
    const std::optional<std::string> pgiFile = findOrBuildIndex(in, inName, built);
    if (!pgiFile) {
        Console::instance().markFailure();
        return;
    }
    PGNIndexReader index(*pgiFile);
    announceIndex(index);
    if (!index.ready()) {
        // An index of no game is a valid index: the output stays empty.
        if (index.announced() && !index.damaged() && index.entryCount() == 0) return;
        reportUnopenedIndex(index);
        Console::instance().markFailure();
        return;
    }
    platform::InputFile pgn;
    if (const platform::Done opened = pgn.open(inPath); !opened) {
        reportFailure(inPath, opened.failure());
        printFailure("Error opening %s for reading.\n", nameOf(in, inName).c_str());
        return;
    }
    const auto status = platform::fileStatus(inPath);
    printMessage("Reducing [FULL] file %s (%ld bytes)...\n", nameOf(in, inName).c_str(),
                 static_cast<long>(status ? status->size : 0));
    if (!planFitsInMemory(index.entryCount(), std::max<std::int64_t>(pgn.size(), 0))) {
        const long entries = std::max<std::int32_t>(index.entryCount(), 0);
        printMessage("\r\t%ld entries parsed and loaded.\n", entries);
        printMessage("\nRead %ld index entries.\n", entries);
        if (entries == 0) return;
        const std::optional<long> duplicates =
            reduceExternally(index.path(), index.entryCount(), pgn, output);
        if (!duplicates) return;
        printMessage("\n");
        printMessage("Found %ld duplicates in %s.\n", *duplicates, nameOf(in, inName).c_str());
        return;
    }
    index.loadAllEntries();
    printMessage("\r\t%ld entries parsed and loaded.\n",
                 static_cast<long>(std::max<std::int32_t>(index.entryCount(), 0)));
    printMessage("\nRead %ld index entries.\n", static_cast<long>(index.entryList().size()));
    if (index.entryList().empty()) return;
    // Ranges are checked against the file before anything is sized by them.
    UsableEntries usable = usableEntries(index.entryList(), std::max<std::int64_t>(pgn.size(), 0));
    index.freeEntryList();
    const std::vector<std::uint32_t> fileOrder = slotsInFileOrder(usable.entries);
    std::vector<ReduceEvent> plan;
    {
        // The facts are let go before the games are fetched for writing.
        GameFacts facts = gameFacts(pgn, usable.entries, fileOrder, std::move(built));
        if (!facts.damaged.empty()) passOverDamaged(usable, facts);
        plan = planReduce(usable.entries, facts.moves, facts.whole);
    }
    const std::vector<PGIEntry>& entries = usable.entries;
    SurvivorCopier copier(pgn, output, survivorPieceBytes());
    const long duplicates = playPlan(plan, entries, usable.slotOf, copier);
    copier.finish();
    printMessage("\n");
    printMessage("Found %ld duplicates in %s.\n", duplicates, nameOf(in, inName).c_str());
}

}  // namespace

void reduceCommand(const DatabasePath& in, const std::string& outPath, PathName inName) {
    const std::string& inPath = in.opened;
    if (!checkAccess(in, inName)) return;
    if (isArchivePath(in.shown)) {
        printFailure("This functionality is not supported for ZIP files.\n");
        return;
    }
    if (refuseIrregularDatabase(in)) return;
    if (outputIsAnInput(outPath, databaseInputs(inPath))) return;
    if (refuseCompressed(in)) return;
    const auto output =
        openOutput(outPath, OutputMode::replaceWhenClosed, {"Error creating file ", ".\n"});
    if (!output) return;
    reduceInto(*output, in, inName);
    closeOutput(*output);
}

}  // namespace gambix
