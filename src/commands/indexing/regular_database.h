// The test INDEX, REDUCE and REDUCEQUICK make before creating anything: an
// index holds byte ranges of a file, so only a regular file can have one.
#pragma once

#include "support/support.h"

namespace gambix {

// True, after printing "<PATH> is not a regular file; it cannot be
// indexed." (the path upper-cased) and marking the run as failed, when the
// path names something other than a regular file or a folder (a FIFO, a
// device), links followed. Nothing is opened, so a FIFO is never waited
// on. A folder passes: it fails where it is opened, with its own message.
bool refuseIrregularDatabase(const DatabasePath& path);

}  // namespace gambix
