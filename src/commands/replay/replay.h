// The replay test: replays every game of a database and reports the first
// one whose moves cannot be played.
#pragma once

#include <string>

#include "support/support.h"

namespace gambix {

void testMoveReplay(const DatabasePath& database, const std::string& outputPath);

}  // namespace gambix
