#include "commands/filter/filter_routines.h"
#include "support/support.h"

namespace gambix {

// The end-position filter needs the chess position engine; until it is
// built the key is recognised and refused, and nothing is written.
long filterByPosition(const std::string&, FilterDatabase&, BufferedOutputFile&,
                      const std::string&) {
    printFailure("This filter is not available yet.\n");
    return 0;
}

}  // namespace gambix
