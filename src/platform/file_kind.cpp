/*
 * Sorts a path into a kind by a single stat call; whatever makes that call fail, the answer is
 * none.
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

namespace gambix::platform {

FileKind fileKind(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return FileKind::none;
    if (S_ISREG(st.st_mode)) return FileKind::regular;
    if (S_ISDIR(st.st_mode)) return FileKind::directory;
    return FileKind::other;
}

}  // namespace gambix::platform
