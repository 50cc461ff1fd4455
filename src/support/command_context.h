// CommandContext: what a command gets from the run it belongs to, besides
// its own arguments: the workspace folder (where archives are extracted)
// and the console its messages go through.
#pragma once

#include <string>

#include "support/console.h"

namespace gambix {

struct CommandContext {
    std::string workspace;
    Console& console;
};

}  // namespace gambix
