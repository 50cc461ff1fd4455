// The PGI reader on arbitrary index bytes (of either version) beside a
// small database: the header, the records in order and at random,
// loadAllEntries; then LIST, FILTER by ECO and by player, and REDUCE,
// which read the database through that index.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/databases/databases.h"
#include "commands/filter/filter.h"
#include "commands/indexing/indexing.h"
#include "fuzz_support.h"
#include "index/index.h"

using namespace gambix;

namespace {

// The database is copied once into the scratch directory and dated in the
// past, so that every index written afterwards is newer than it.
const std::string& databasePath() {
    static const std::string path = [] {
        std::ifstream in(GAMBIX_FUZZ_DIR "/pgi_database.pgn", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string database = text.str();
        if (database.empty()) fuzzing::fail("pgi_database.pgn is missing");
        const std::string copy = fuzzing::scratchFile("db.pgn");
        fuzzing::writeBytes(copy, database);
        const struct timespec past[2] = {{946684800, 0}, {946684800, 0}};
        utimensat(AT_FDCWD, copy.c_str(), past, 0);
        return copy;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::QuietConsole quiet;
    const std::string& database = databasePath();
    const std::string workspace = fuzzing::scratchDirectory().string();
    const std::string index = fuzzing::scratchFile("db.pgi");
    fuzzing::writeBytes(index, fuzzing::asChars(data, size));
    const std::int64_t databaseSize = platform::fileStatus(database)->size;

    // The commands run on every index that opens, damaged ones included:
    // they must pass over what cannot be trusted.
    bool runCommands = false;
    {
        PGNIndexReader pgi(index);
        if (pgi.ready()) {
            PGIEntry entry;
            std::int64_t read = 0;
            while (read < 4096 && pgi.readNextEntry(entry)) ++read;
            // Records at random: the numbers come from the input's bytes,
            // and the edges.
            const std::int64_t count = pgi.entryCount();
            for (std::int64_t at : {std::int64_t{-1}, std::int64_t{0}, count - 1, count,
                                    std::int64_t{INT32_MAX}, std::int64_t{INT64_MAX}}) {
                pgi.readEntryAt(at, entry);
            }
            for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) {
                pgi.readEntryAt(static_cast<std::int64_t>(data[i]) % (count + 2) - 1, entry);
                pgi.readNextEntry(entry);
            }
            if (pgi.holdsAnnouncedRecords() && count <= 4096) {
                pgi.loadAllEntries();
                if (static_cast<std::int64_t>(pgi.entryList().size()) != count)
                    fuzzing::fail("loadAllEntries loaded another number of records");
                pgi.freeEntryList();
            }
            runCommands = true;
        }
    }
    if (!runCommands) return 0;

    const CommandContext context{.workspace = workspace, .console = Console::instance()};
    listCommand(context, DatabasePath(database));
    for (const char* criteria :
         {"ECO=A00-E99", "ECO=C20+B20", "player=Anna", "player=Anna*Boris"}) {
        BufferedOutputFile output(fuzzing::scratchFile("filtered.pgn"));
        filterFile(context, DatabasePath(database), output, FilterQuery{parseCriteria(criteria)},
                   PathOrigin::commandLine);
        closeOutput(output);
    }
    // REDUCE may build a new index beside the database; the next input
    // writes its own again.
    reduceCommand(DatabasePath(database), fuzzing::scratchFile("reduced.pgn"));
    if (platform::fileStatus(database)->size != databaseSize)
        fuzzing::fail("REDUCE changed its input");
    return 0;
}
