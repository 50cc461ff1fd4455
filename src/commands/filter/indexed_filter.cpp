// copyFromIndexInOrder: an index read in order, its selected games copied
// on every thread. The index is read a block of records at a time; one
// thread decodes a block, tests its records and reads the selected games'
// byte ranges from the database; the blocks are then taken in the index's
// order, where the games get their numbers and are written.
#include <string>
#include <vector>

#include "commands/databases/databases.h"
#include "commands/filter/filter_routines.h"
#include "index/index.h"
#include "support/support.h"

namespace gambix {

namespace {

// The game bytes one block may hold; a selected game that would go beyond
// is read again in order instead, so that memory stays bounded whatever
// ranges damaged records name.
constexpr std::size_t blockGameBytes = std::size_t{2} << 20;

struct RecordBlock {
    std::vector<std::uint8_t> records;
    std::size_t count = 0;
};

struct CopiedGames {
    struct Copied {
        PGIEntry entry;
        std::size_t bytesEnd;  // where its bytes end in `bytes`
        bool deferred;         // not read here: copied in order
    };
    std::vector<Copied> games;
    std::vector<char> bytes;
};

// The range of a record, read as copyGameFromIndex reads it: false for a
// range that cannot lie in the file, cannot be read whole or does not begin
// with '['.
bool readGameRange(const PGIEntry& entry, const FilterDatabase& database,
                   std::vector<char>& bytes) {
    const std::int64_t start = entry.gameStart;
    const std::int64_t n = static_cast<std::int64_t>(entry.gameEnd) - start;
    if (n <= 0 || start < 0 || start + n > database.size) return false;
    const std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(n));
    const platform::Result<std::size_t> got =
        database.binary.readAtFromAnyThread(bytes.data() + at, static_cast<std::size_t>(n), start);
    if (!got || *got != static_cast<std::size_t>(n) || bytes[at] != '[') {
        bytes.resize(at);
        return false;
    }
    return true;
}

void copyBlock(const RecordBlock& block, PGIFormat format, const FilterDatabase& database,
               const RecordTest& test, CopiedGames& out) {
    out.games.clear();
    out.bytes.clear();
    const std::size_t recordSize = format.recordSize;
    PGIEntry entry;
    for (std::size_t i = 0; i < block.count; ++i) {
        entry.decode(
            std::span<const std::uint8_t>(block.records.data() + i * recordSize, recordSize),
            format);
        if (!test(entry)) continue;
        const std::int64_t n = static_cast<std::int64_t>(entry.gameEnd) - entry.gameStart;
        if (n > 0 && out.bytes.size() + static_cast<std::size_t>(n) > blockGameBytes) {
            out.games.push_back({entry, out.bytes.size(), true});
            continue;
        }
        if (readGameRange(entry, database, out.bytes))
            out.games.push_back({entry, out.bytes.size(), false});
    }
}

}  // namespace

long copyFromIndexInOrder(PGNIndexReader& index, FilterDatabase& database,
                          BufferedOutputFile& output, const RecordTest& test) {
    long written = 0;
    std::int64_t records = 0;
    std::string lines;
    platform::runOrderedPipeline<RecordBlock, CopiedGames>(
        workerThreads(), chunksInFlight(),
        [&](RecordBlock& block) {
            if (records >= index.entryCount()) return false;
            block.count = index.readNextRecords(block.records);
            // No more records are read than the index announces from its
            // first.
            block.count = static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(block.count), index.entryCount() - records));
            records += static_cast<std::int64_t>(block.count);
            return block.count > 0;
        },
        [&](RecordBlock& block, CopiedGames& out) {
            copyBlock(block, index.format(), database, test, out);
        },
        [&](RecordBlock&, CopiedGames& out) {
            lines.clear();
            std::size_t from = 0;
            for (const CopiedGames::Copied& game : out.games) {
                if (game.deferred) {
                    if (!copyGameFromIndex(game.entry, database, output)) continue;
                } else {
                    output.write(std::string_view(out.bytes.data() + from, game.bytesEnd - from));
                    output.writeText("\n");
                    from = game.bytesEnd;
                }
                ++written;
                const PGIEntry& e = game.entry;
                appendGameNumber(lines, written);
                appendGameSummaryTail(lines, e.white.view(), e.black.view(), e.event.view(),
                                      e.date.view(), e.eco.view());
            }
            if (!lines.empty()) Console::instance().putGameLines(lines);
            return true;
        });
    return written;
}

}  // namespace gambix
