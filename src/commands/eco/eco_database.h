// The ECO database: a PGN file in which every game is one opening line,
// whose tags carry its ECO code and its opening and variation names, or
// the same lines as SCID-style .eco text or a tab-separated opening table
// (eco_text_formats.h), told apart by the file's content.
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
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

// One line of the ECO database.
struct FENEntry {
    std::int32_t plyCount = 0;  // positions recorded when the line was replayed
    FENString fen;              // the last of them, zero-filled
    HeaderText header;          // the line's tag values (no header lines)
};

// What reading the ECO database found. Nothing is printed while it is read.
struct EcoDatabaseLoad {
    std::vector<FENEntry> entries;  // empty: no game, or games that recorded nothing
    std::size_t games = 0;          // the games of the first pass
    // The first pass stopped at a failed read (the entries are those of
    // the games before it), or the second pass could not open the file (no
    // entries).
    std::optional<platform::Failure> readFailure;
    std::optional<platform::Failure> reopenFailure;
};

// Reads the ECO database open in `file` (at `path`). A PGN database is
// read in two passes: the first counts its games, the second opens the
// file again, replays each game and keeps an entry for every line that
// records a position (a line whose replay fails ends at its last
// successful move); without games the second pass is not made. The text
// forms are read in one pass, and `games` counts their lines.
EcoDatabaseLoad loadEcoDatabase(TextReader& file, const std::string& path);

}  // namespace gambix
