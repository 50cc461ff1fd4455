#include "platform/temporary_paths.h"

namespace gambix::platform {

// The removal itself belongs to the signal handling, which keeps the list;
// until it is there, registering has no effect.
void registerTemporaryPath(const std::string&) {}
void unregisterTemporaryPath(const std::string&) {}

}  // namespace gambix::platform
