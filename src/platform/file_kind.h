// What kind of file a path names.
#pragma once

#include <string>

namespace gambix::platform {

enum class FileKind { none, regular, directory, other };

// The kind of the file a path names, links followed: none when there is no
// such file (or a link leads nowhere); other for a FIFO, a device, a socket.
FileKind fileKind(const std::string& path);

}  // namespace gambix::platform
