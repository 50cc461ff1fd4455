// SETECO and SETECOALL: opening classification against an ECO database.
#pragma once

#include <optional>
#include <string>

#include "support/support.h"

namespace gambix {

// Messages name both files as typed.
void setEcoCodes(const DatabasePath& input, BufferedOutputFile& output,
                 const DatabasePath& ecoDatabase, bool classifyAll);

}  // namespace gambix
