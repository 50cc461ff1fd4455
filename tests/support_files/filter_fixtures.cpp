/*
 * Builds small PGN databases and index files, runs the filter on them and turns the results into
 * lists that can be compared. gameText and databaseText make the input text, runFilter passes a
 * database path through filterFile and gathers console text, exit status and output bytes, and
 * gamesOf and sortedGames split PGN text back into games. recordsOf takes from a PGN text what an
 * index has to hold, and writePgiFile lays such records out byte by byte.
 */
#include "support_files/filter_fixtures.h"

#include <algorithm>
#include <span>

#include "commands/databases/databases.h"
#include "commands/filter/filter.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix::testing {

std::string gameText(const GameSpec& game) {
    std::string text;
    text += "[Event \"" + game.event + "\"]\n";
    text += "[Date \"" + game.date + "\"]\n";
    text += "[White \"" + game.white + "\"]\n";
    text += "[Black \"" + game.black + "\"]\n";
    // An empty eco leaves the line out, so the game has no ECO tag rather than an empty one.
    if (!game.eco.empty()) text += "[ECO \"" + game.eco + "\"]\n";
    text += "\n" + game.moves + "\n\n";
    return text;
}

std::string databaseText(const std::vector<GameSpec>& games) {
    std::string text;
    for (const auto& game : games) text += gameText(game);
    return text;
}

FilterRun runFilter(const TempDir& dir, const std::string& database, const std::string& criteria) {
    return runFilter(dir, database, std::vector<std::string>{criteria});
}

FilterRun runFilter(const TempDir& dir, const std::string& database,
                    const std::vector<std::string>& criteria) {
    FilterRun run;
    const std::string outPath = dir.file("filtered.pgn");
    {
        // The inner block ends the capture and destroys the output object before the file is read
        // back.
        ConsoleCapture console;
        BufferedOutputFile output(outPath);
        filterFile(commandContext(dir.path().string()), DatabasePath(database), output,
                   parseQuery(criteria), PathOrigin::commandLine);
        // Closed before the console is read, so that anything printed while closing is still in
        // the captured text.
        closeOutput(output);
        run.console = console.text();
        run.status = console.exitStatus();
    }
    run.output = readFile(outPath);
    return run;
}

std::vector<std::string> gamesOf(const std::string& pgnText) {
    std::vector<std::string> games;
    TextReader in;
    in.openMemory(std::span<const char>(pgnText.data(), pgnText.size()), 0);
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) {
        std::string text;
        read.appendGameText(text);
        games.push_back(std::move(text));
    }
    return games;
}

std::vector<std::string> sortedGames(const std::string& output) {
    std::string lf;
    lf.reserve(output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        // CR LF and a lone CR each become one LF: "a\r\nb\rc" turns into "a\nb\nc".
        if (output[i] == '\r') {
            lf += '\n';
            if (i + 1 < output.size() && output[i + 1] == '\n') ++i;
        } else {
            lf += output[i];
        }
    }
    auto games = gamesOf(lf);
    std::sort(games.begin(), games.end());
    return games;
}

}  // namespace gambix::testing

namespace gambix::testing {

std::vector<PgiRecord> recordsOf(const std::string& pgnText) {
    std::vector<PgiRecord> records;
    TextReader in;
    in.openMemory(std::span<const char>(pgnText.data(), pgnText.size()), 0);
    PGNGameReader reader;
    Game read;
    while (reader.readNextGame(in, read)) {
        const HeaderText& h = read.headers;
        // The offsets are narrowed to the 32 bits an index record has for each of them.
        records.push_back({static_cast<std::int32_t>(read.gameStart),
                           static_cast<std::int32_t>(read.gameEnd), h.white, h.black, h.site,
                           h.event, h.date, h.round, h.eco, h.result});
    }
    return records;
}

namespace {
// Stores the low `width` bytes of value, least significant first on any host: 142 in two bytes
// becomes 8E 00. It writes by index, so `out` must already reach at + width.
void putInt(std::string& out, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
// Replaces exactly as many bytes as it writes, so the record keeps its length. At most width - 1
// bytes go into the zero-filled field, which leaves a NUL at its end: "1.34" in the 4-byte round
// field is stored as "1.3".
void putText(std::string& out, std::size_t at, const std::string& text, std::size_t width) {
    out.replace(at, std::min(text.size(), width - 1), text.substr(0, width - 1));
}
}  // namespace

void writePgiFile(const std::string& path, const std::vector<PgiRecord>& records,
                  std::int32_t announced) {
    // The 142 stored at offset 2 equals the size of a record and the 76 at offset 8 the size of
    // this header. Two records make a file of 76 + 2 * 142 = 360 bytes.
    std::string bytes(76, '\0');
    putInt(bytes, 0, 1, 2);
    putInt(bytes, 2, 142, 2);
    // `announced` changes only this count, not the records written, so a file can claim more or
    // fewer than it holds.
    putInt(bytes, 4,
           static_cast<std::uint32_t>(announced < 0 ? static_cast<std::int32_t>(records.size())
                                                    : announced),
           4);
    putInt(bytes, 8, 76, 4);
    for (const auto& r : records) {
        std::string record(142, '\0');
        putInt(record, 0, static_cast<std::uint32_t>(r.gameStart), 4);
        putInt(record, 4, static_cast<std::uint32_t>(r.gameEnd), 4);
        // The fields follow each other without gaps, from 8 + 32 = 40 to 134 + 8 = 142, so a
        // changed width moves every later offset and the record size.
        putText(record, 8, r.white, 32);
        putText(record, 40, r.black, 32);
        putText(record, 72, r.site, 20);
        putText(record, 92, r.event, 16);
        putText(record, 108, r.date, 12);
        putText(record, 120, r.round, 4);
        putText(record, 124, r.eco, 10);
        putText(record, 134, r.result, 8);
        bytes += record;
    }
    writeFile(path, bytes);
}

}  // namespace gambix::testing
