#include "platform/fresh_directory.h"

#include <sys/stat.h>

#include <cerrno>

namespace gambix::platform {

MadeDirectory makeFreshDirectory(const std::string& path, int* error) {
    if (mkdir(path.c_str(), 0777) == 0) return MadeDirectory::made;
    // mkdir never follows a link at the path: a dangling one gives EEXIST.
    if (errno == EEXIST) return MadeDirectory::taken;
    if (error != nullptr) *error = errno;
    return MadeDirectory::failed;
}

}  // namespace gambix::platform
