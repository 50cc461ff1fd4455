// Shared fixtures of the FILTER tests: small PGN databases and a way to run
// the driver into an output file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support_files/test_support.h"

namespace gambix::testing {

struct GameSpec {
    std::string white;
    std::string black;
    std::string eco;
    std::string moves = "1. e4 e5 2. Nf3 Nc6 1-0";
    std::string event = "Ev";
    std::string date = "2001.01.01";
};

// One game as a PGN text with LF line ends: the five tags, an empty line,
// the moves on one line, an empty line.
std::string gameText(const GameSpec& game);
std::string databaseText(const std::vector<GameSpec>& games);

struct FilterRun {
    std::string console;
    std::string output;  // the bytes of the output file
    int status = 0;
};

// Runs filterFile on a database path into a fresh output file of `dir`.
FilterRun runFilter(const TempDir& dir, const std::string& database, const std::string& criteria);
// The same with several criteria.
FilterRun runFilter(const TempDir& dir, const std::string& database,
                    const std::vector<std::string>& criteria);

// The games of a PGN text, each as written back (header lines, move text,
// one LF), in order.
std::vector<std::string> gamesOf(const std::string& pgnText);

// The games of a filter's output as gamesOf gives them, sorted, with every
// line end made an LF first: a game copied by its byte range has its line
// ends converted on the way, one copied from the reader does not.
std::vector<std::string> sortedGames(const std::string& output);

}  // namespace gambix::testing

namespace gambix::testing {

// One record of a hand-made index file.
struct PgiRecord {
    std::int32_t gameStart = 0;
    std::int32_t gameEnd = 0;
    std::string white, black, site, event, date, round, eco, result;
};

// The records of a PGN text's games in file order, with the offsets and
// tags the game reader finds.
std::vector<PgiRecord> recordsOf(const std::string& pgnText);

// Writes an index file: the 76-byte header announcing `announced` records
// (the number of records when negative), then the records, each text cut
// to its field's width less one.
void writePgiFile(const std::string& path, const std::vector<PgiRecord>& records,
                  std::int32_t announced = -1);

}  // namespace gambix::testing
