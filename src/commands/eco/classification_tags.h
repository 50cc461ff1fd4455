// The tag lines that classification replaces in a game's header.
#pragma once

#include <string_view>

namespace gambix {

// True when a header line is an ECO, Opening or Variation tag line: its tag
// name (after the first '[' and any blanks or tabs, up to the next blank,
// tab or '"', or the end of the line) is exactly one of those names. A line
// that only mentions them, such as an Event whose value holds "ECO ", is not.
bool isClassificationTagLine(std::string_view line);

}  // namespace gambix
