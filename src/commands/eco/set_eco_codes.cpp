// Placeholder until this command is built; the dispatcher does not reach it
// while the command table marks the command as not available.
#include "commands/eco/eco.h"
#include "commands/files/files.h"
#include "support/support.h"

namespace gambix {

void setEcoCodes(const std::string&, const std::string&, BufferedOutputFile&, const std::string&,
                 bool) {
    printFailure("This command is not available yet.\n");
}

}  // namespace gambix
