/*
 * Screens a database path by file kind alone, so callers need only stop on true.
 */
#include "commands/indexing/regular_database.h"

#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

bool refuseIrregularDatabase(const DatabasePath& path) {
    // Tests the opened path; the shown one serves only the message.
    if (platform::fileKind(path.opened) != platform::FileKind::other) return false;
    printFailure("%s is not a regular file; it cannot be indexed.\n", path.shown.c_str());
    return true;
}

}  // namespace gambix
