// How every command ends its output: the support layer hands back what
// failed, and the command tells it.
#include "commands/databases/databases.h"
#include "support/support.h"

namespace gambix {

void closeOutput(BufferedOutputFile& output) {
    const char* shown = output.shownPath().c_str();
    if (const platform::Done closed = output.close(); !closed) {
        reportFailure(closed.failure());
        printFailure("Error writing %s\n", shown);
    }
    // A run that has failed keeps an output it wrote nothing to from
    // replacing the file that was there.
    if (const platform::Done placed = output.putInPlace(Console::instance().runFailed()); !placed) {
        reportFailure(placed.failure());
        printFailure("Error writing %s\n", shown);
    }
}

}  // namespace gambix
