// The bare move texts of a REDUCE run in sorted order, for finding every
// game whose moves begin with another's in one range.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/indexing/bare_move_table.h"

namespace gambix {

// The readable slots sorted by their bare moves, equal texts by slot, and
// for each sorted position after the first the length of the common
// beginning of its text and the one before it.
//
// The texts lie all over the arena, so comparing two of them is mostly
// waiting for memory. The sort is therefore a radix sort on 16-byte digits
// that compares keys held in one array: a group of texts that agree on
// their first 16 * level bytes is sorted by the next 16 (as two integers,
// zero-padded) and by how many of those the text has, so a text that ends
// comes before the longer ones it begins; each run that still agrees, and
// goes on, is sorted again on the following 16 bytes. Every text is read
// once per level it takes part in, and the common beginnings fall out of
// the keys where neighbours part. Past a few levels the runs left are
// mostly copies of one game, and are sorted by comparing whole texts. The
// first level is sorted with every thread of the run, and the runs it
// leaves are shared out among them; the order is the same at any count.
struct SortedMoves {
    std::vector<std::int32_t> slots;
    std::vector<std::uint32_t> common;  // by sorted position; 0 for the first
};

SortedMoves sortByBareMoves(const BareMoveTable& moves);

// The length of the common beginning of two texts.
std::size_t commonPrefix(std::string_view a, std::string_view b);

}  // namespace gambix
