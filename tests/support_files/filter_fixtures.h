// Shared fixtures of the FILTER tests: small PGN databases and a way to run
// the driver into an output file.
#pragma once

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

// The same text with every LF as CR LF.
std::string withCrLf(const std::string& text);

struct FilterRun {
    std::string console;
    std::string output;  // the bytes of the output file
    int status = 0;
};

// Runs filterFile on a database path into a fresh output file of `dir`.
FilterRun runFilter(const TempDir& dir, const std::string& database, const std::string& criteria);

// The games of a PGN text, each as written back (header lines, move text,
// one LF), in order.
std::vector<std::string> gamesOf(const std::string& pgnText);

}  // namespace gambix::testing
