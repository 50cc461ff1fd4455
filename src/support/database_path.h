// DatabasePath: a database's path as a command opens it and the names its
// messages give it, made once where the path enters (typed on the command
// line, met in a folder walk, extracted from an archive) and passed whole.
//
// A file is opened by `opened`. It goes by `named`: the path as typed or
// found, or, for an output still in its temporary file, the path it will
// have; reasons on standard error and a few messages print it so. `shown`
// is `named` upper-cased with control bytes as '?' (toUpper), the form
// most messages print.
#pragma once

#include <string>

namespace gambix {

struct DatabasePath {
    std::string opened;
    std::string named;
    std::string shown;

    // A path opened and named as typed or found.
    explicit DatabasePath(std::string path);
    // A file opened by one path and named by another.
    DatabasePath(std::string openedPath, std::string namedPath);
};

// Which of a path's names a message prints.
enum class PathName { named, shown };

inline const std::string& nameOf(const DatabasePath& path, PathName which) {
    return which == PathName::named ? path.named : path.shown;
}

}  // namespace gambix
