// Making a directory under a name nobody uses yet.
#pragma once

#include <string>

#include "platform/failure.h"

namespace gambix::platform {

// Creates a directory. A failure that nameTaken tells (EEXIST) when
// anything at all stands at the path: a folder, a file, a link (even one
// that leads nowhere); any other failure for any other reason (no parent
// folder, no right to write in it, a full disk).
Done makeFreshDirectory(const std::string& path);

}  // namespace gambix::platform
