// Files that exist only while a run writes them (an index under its
// temporary name): a path registered here is to be removed when the run
// is stopped by SIGINT or SIGTERM before it unregisters it.
#pragma once

#include <string>

namespace gambix::platform {

void registerTemporaryPath(const std::string& path);
void unregisterTemporaryPath(const std::string& path);

}  // namespace gambix::platform
