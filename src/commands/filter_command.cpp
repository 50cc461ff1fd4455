// Placeholder until this command is built; the dispatcher does not reach it
// while the command table marks the command as not available.
#include "app/console.h"
#include "commands/commands.h"

namespace gambix {

void filterFile(const std::string&, const std::string&, BufferedOutputFile&, const std::string&) {
    printFailure("This command is not available yet.\n");
}

}  // namespace gambix
