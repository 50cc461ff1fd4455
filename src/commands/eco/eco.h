// The commands that replay games: SETECO and SETECOALL (opening
// classification against an ECO database) and the replay test.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

void setEcoCodes(const std::string& inputPath, BufferedOutputFile& output,
                 const std::string& ecoDatabasePath, bool classifyAll);

void testMoveReplay(const std::string& inputPath, const std::string& outputPath);

}  // namespace gambix
