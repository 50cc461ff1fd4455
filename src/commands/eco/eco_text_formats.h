// The two text forms of ECO databases besides PGN, and how a file tells
// which form it is in.
//
// SCID-style .eco text: entries `B90a "Sicilian: Najdorf" 1.e4 c5 ... *`,
// each a code, a quoted name and the moves up to a "*" that begins a
// token; an entry may run over several lines, and a "#" that begins a
// token starts a comment to the end of its line (a "#" inside a move, as
// in Qf7#, is the move's mate sign).
//
// Opening tables: tab-separated lines under a header line that names at
// least the columns eco, name and pgn (in any order, among others).
//
// Both give a code, a name and moves per line. The code goes into the ECO
// tag as the three characters of the ECO class when it begins with one
// (SCID's B90a is B90); the name's part before its first ": " is the
// opening and the rest the variation, the way these files name them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gambix {

enum class EcoFormat { pgn, scid, table };

// The form of a file whose first line that is not blank is `firstLine`.
// Anything that is neither of the text forms is read as PGN.
EcoFormat ecoFormatOf(std::string_view firstLine);

struct OpeningLine {
    std::string eco;
    std::string opening;
    std::string variation;
    std::string moves;
};

// The lines of a whole file of either text form, in file order. Entries
// that are not entries of the form (no code, no quoted name, a row short
// of columns) are passed over.
std::vector<OpeningLine> parseScidEco(std::string_view text);
std::vector<OpeningLine> parseOpeningTable(std::string_view text);

}  // namespace gambix
