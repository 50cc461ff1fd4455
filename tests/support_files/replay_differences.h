// Checks that tell why the engine's replay of a game may differ from the
// replay oracle's, for the test that compares the two and must name the
// rule behind every difference.
#pragma once

#include <string_view>

namespace gambix::testing {

// True when the move text ends inside a brace comment: the game reader ends
// a move text at an empty line, also inside a comment.
bool endsInsideComment(std::string_view text);

// A token of SAN move syntax (without its marks): piece letter, squares,
// 'x', '-', and at the end the target square or a promotion to an
// upper-case piece letter.
bool looksLikeSan(std::string_view move);

}  // namespace gambix::testing
