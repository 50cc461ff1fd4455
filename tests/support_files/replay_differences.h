// Checks that tell why the engine's replay of a game may differ from the
// replay oracle's, for the test that compares the two and must name the
// rule behind every difference.
#pragma once

#include <string_view>

namespace gambix::testing {

// A token of SAN move syntax (without its marks): piece letter, squares,
// 'x', '-', and at the end the target square or a promotion to an
// upper-case piece letter.
bool looksLikeSan(std::string_view move);

}  // namespace gambix::testing
