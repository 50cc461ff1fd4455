// The ECO database: a PGN file in which every game is one opening line,
// whose tags carry its ECO code and its opening and variation names.
//
// Each line is replayed once and kept as a FENEntry: the number of
// half-moves it recorded and the placement it ends in. The entries keep the
// order of the games in the file, which is the order in which the
// classification searches them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chess/chess.h"
#include "pgn/pgn.h"

namespace gambix {

// One line of the ECO database.
struct FENEntry {
    std::int32_t plyCount = 0;  // positions recorded when the line was replayed
    FENString fen;              // the last of them, zero-filled
    HeaderText header;          // the line's tag values (no header lines)
};

// Reads the ECO database in two passes: the first counts its games, the
// second replays each one and keeps an entry for every line that records a
// position (a line whose replay fails ends at its last successful move).
// Prints "Reading ECO database: ..." once the file is open and "Using %d
// ECO database entries." at the end. Nothing, with "Error opening ... for
// reading." printed, when the file cannot be opened; nothing, silently,
// when it holds no game. An empty list means games that recorded nothing.
std::optional<std::vector<FENEntry>> loadEcoDatabase(const std::string& path);

}  // namespace gambix
