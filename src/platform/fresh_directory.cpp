#include "platform/fresh_directory.h"

#include <sys/stat.h>

#include <cerrno>

namespace gambix::platform {

Done makeFreshDirectory(const std::string& path) {
    // mkdir never follows a link at the path: a dangling one gives EEXIST.
    if (mkdir(path.c_str(), 0777) == 0) return {};
    return systemFailure(errno, "make directory", path);
}

}  // namespace gambix::platform
