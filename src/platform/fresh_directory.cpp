#include "platform/fresh_directory.h"

#include <sys/stat.h>

#include <cerrno>

namespace gambix::platform {

MadeDirectory makeFreshDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return MadeDirectory::made;
    // mkdir never follows a link at the path: a dangling one gives EEXIST.
    return errno == EEXIST ? MadeDirectory::taken : MadeDirectory::failed;
}

}  // namespace gambix::platform
