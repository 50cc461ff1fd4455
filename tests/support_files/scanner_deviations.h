// Places where the move-text scanner's rules read a text differently from
// the PGN standard, for the test that compares replays with the oracle and
// must name the rule behind every difference. Offsets are byte offsets in
// the move text.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace gambix::testing {

// A parenthesis in a comment inside a variation: the scanner counts every
// '(' and ')' of a variation, comments included.
std::vector<std::size_t> parenthesesInVariationComments(std::string_view text);

// A variation or comment that the move search runs into: a cycle that
// starts on a comment's closing '}' or on a token without a move start (an
// evaluation symbol such as "-+", a result) passes over the '(' or '{' that
// follows and reads the text inside as moves.
std::vector<std::size_t> bracketsReachedByMoveSearch(std::string_view text);

// A ';' comment: the scanner reads it up to the next ';', the standard up
// to the line end.
std::vector<std::size_t> semicolonComments(std::string_view text);

// True when one of the places lies where two replays part: at most two
// standard moves (given by their offsets) before half-move `ply`.
bool nearDivergence(const std::vector<std::size_t>& places,
                    const std::vector<std::size_t>& moveOffsets, std::size_t ply);

// True when the move text ends inside a brace comment: the game reader ends
// a move text at an empty line, also inside a comment.
bool endsInsideComment(std::string_view text);

// A token of SAN move syntax (without its marks).
bool looksLikeSan(std::string_view move);

bool isCastling(std::string_view move);

}  // namespace gambix::testing
