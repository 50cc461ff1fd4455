// REDUCE and REDUCEQUICK: a copy of a database without duplicate games, in
// index order. Which games go and in what order they are reported is
// decided by planReduce; this routine finds or builds the index, reads the
// games' bare moves, and plays the plan out on the console and the output.
#include <algorithm>

#include "app/console.h"
#include "commands/commands.h"
#include "commands/reduce_plan.h"
#include "index/index.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

namespace gambix {

namespace {

void printDuplicate(const char* kind, std::int32_t of, std::int32_t slot, const PGIEntry& c) {
    printMessage("\rLeaving out [%s] duplicate of #%.7ld:\n   %.7ld> %s vs. %s, %s %s [ECO=%s]\n", kind,
                 static_cast<long>(of) + 1, static_cast<long>(slot) + 1, c.white.c_str(), c.black.c_str(),
                 c.event.c_str(), c.date.c_str(), c.eco.c_str());
}

// Finds a usable index or builds one; the path of the PGI file to open,
// or nothing when building was impossible.
std::optional<std::string> findOrBuildIndex(const std::string& inPath, std::string& shownIn) {
    auto existing = openIndexFor(inPath);
    if (existing->ready()) {
        printMessage("Using existing Index (PGI) file %s\n", existing->pgiPath().c_str());
        return existing->pgiFilePath();
    }
    // An index that is there but out of date has been reported already.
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
    build.generate();
    return build.pgiFilePath();
}

// The bare moves of every game by its byte range, exactly as
// readGameRange would give them, but read in file order in large blocks.
void readBareMoves(platform::InputFile& pgn, const std::vector<PGIEntry>& entries, BareMoveTable& moves) {
    constexpr std::int64_t blockSize = 8 << 20;
    std::vector<std::uint32_t> byStart(entries.size());
    for (std::size_t k = 0; k < byStart.size(); ++k) byStart[k] = static_cast<std::uint32_t>(k);
    std::stable_sort(byStart.begin(), byStart.end(), [&](std::uint32_t a, std::uint32_t b) {
        return entries[a].gameStart < entries[b].gameStart;
    });
    // Bare moves are never longer than their range: reserving the ranges'
    // total (at most the file's size) spares copies of a growing arena.
    std::int64_t total = 0;
    for (const PGIEntry& e : entries) total += std::max<std::int64_t>(e.gameEnd - e.gameStart, 0);
    moves.reserve(static_cast<std::size_t>(std::min(total, std::max<std::int64_t>(pgn.size(), 0))));
    std::vector<char> block;
    std::int64_t blockStart = 0;
    std::int64_t blockEnd = 0;  // the block holds [blockStart, blockEnd)
    PGNGameReader reader;
    std::string bare;
    for (std::uint32_t slot : byStart) {
        const std::int64_t start = entries[slot].gameStart;
        const std::int64_t end = entries[slot].gameEnd;
        if (end <= start || start < 0) {
            moves.setUnreadable(slot);
            continue;
        }
        if (start < blockStart || end > blockEnd) {
            block.resize(static_cast<std::size_t>(std::max(blockSize, end - start)));
            const std::ptrdiff_t got = pgn.readAt(block.data(), block.size(), start);
            blockStart = start;
            blockEnd = start + std::max<std::ptrdiff_t>(got, 0);
        }
        if (end > blockEnd ||
            !reader.readGameBytes(std::span<const char>(block.data() + (start - blockStart),
                                                        static_cast<std::size_t>(end - start)),
                                  start)) {
            moves.setUnreadable(slot);
            continue;
        }
        normalizeMovesInto(reader.moveText, bare);
        moves.set(slot, bare);
    }
}

}  // namespace

void reduceCommand(const std::string& workspace, const std::string& inPath, const std::string& outPath) {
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
    const std::optional<std::string> pgiFile = findOrBuildIndex(inPath, shownIn);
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

    std::vector<ReduceEvent> plan;
    {
        BareMoveTable moves(entries.size());
        readBareMoves(pgn, entries, moves);
        plan = planReduce(entries, moves);
    }

    long duplicates = 0;
    PGNGameReader game;
    for (const ReduceEvent& event : plan) {
        const PGIEntry& e = entries[static_cast<std::size_t>(event.slot)];
        switch (event.kind) {
            case ReduceEventKind::processing:
                game.readGameRange(pgn, e.gameStart, e.gameEnd);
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
                output.writeText(game.headers.allLines());
                output.write(game.moveText);
                output.writeText("\n");
                break;
            case ReduceEventKind::referenceReadError:
                printFailure("Error reading PGN entry #%ld from database.\n", static_cast<long>(event.slot) + 1);
                break;
            case ReduceEventKind::candidateReadError:
                printFailure("\rError reading PGN entry #%ld from database.\n", static_cast<long>(event.slot) + 1);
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
