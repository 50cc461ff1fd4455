// Making a directory under a name nobody uses yet.
#pragma once

#include <string>

namespace gambix::platform {

enum class MadeDirectory { made, taken, failed };

// Creates a directory. Taken when anything at all stands at the path: a
// folder, a file, a link (even one that leads nowhere). Failed for any
// other reason (no parent folder, no right to write in it, a full disk),
// which is then put in *error when error is given.
MadeDirectory makeFreshDirectory(const std::string& path, int* error = nullptr);

}  // namespace gambix::platform
