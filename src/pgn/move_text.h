// Bare moves: a move text reduced to what identifies its moves, for the
// moves filter and duplicate removal.
#pragma once

#include <string>
#include <string_view>

namespace gambix {

// The bare moves of a move text, scanning from its first character:
// "..." is dropped; a result ("1-", "0-", "1/") ends the scan; LF, blank,
// '!', '?', '+' and '#' are dropped; '$' and '*' drop everything up to the
// next blank; "{...}" and "(...)" are dropped whole (variations are not
// nested: the first ')' ends one); every other character is kept, move
// numbers and their full stops included. So "1. e4 e5 2. Nf3 {good} Nc6 1-0"
// becomes "1.e4e52.Nf3Nc6".
std::string normalizeMoves(std::string_view text);
void normalizeMovesInto(std::string_view text, std::string& bare);

// Compares the bare moves of two games over the length of the other's: 0
// when other's bare moves equal, or are a beginning of, these; otherwise
// the difference of the first differing bytes (other's minus these, a
// missing byte counting as 0, and never 0 when other's are longer).
int compareBareMoves(std::string_view these, std::string_view other);

}  // namespace gambix
