#include "commands/indexing/regular_database.h"

#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

bool refuseIrregularDatabase(const std::string& path) {
    if (platform::fileKind(path) != platform::FileKind::other) return false;
    printFailure("%s is not a regular file; it cannot be indexed.\n", toUpper(path).c_str());
    return true;
}

}  // namespace gambix
