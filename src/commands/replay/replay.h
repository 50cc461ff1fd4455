// The replay test: replays every game of a database and reports the first
// one whose moves cannot be played.
#pragma once

#include <string>

namespace gambix {

void testMoveReplay(const std::string& workspace, const std::string& inputPath,
                    const std::string& outputPath);

}  // namespace gambix
