// SETECO and SETECOALL: opening classification against an ECO database.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

void setEcoCodes(const std::string& workspace, const std::string& inputPath,
                 BufferedOutputFile& output, const std::string& ecoDatabasePath, bool classifyAll);

}  // namespace gambix
