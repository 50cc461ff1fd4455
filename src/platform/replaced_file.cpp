#include "platform/replaced_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gambix::platform {

namespace {

// As many links as the system itself follows before it calls a chain a
// loop.
constexpr int maximumLinks = 40;

bool isStandardOutputOrError(const struct stat& st) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat other {};
        if (fstat(fd, &other) == 0 && other.st_dev == st.st_dev && other.st_ino == st.st_ino)
            return true;
    }
    return false;
}

std::optional<std::string> linkTarget(const std::string& link) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlink(link.c_str(), target.data(), target.size());
        if (n <= 0) return std::nullopt;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

}  // namespace

std::optional<std::string> replaceableFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || isStandardOutputOrError(st)) return std::nullopt;
    } else if (errno != ENOENT) {
        return std::nullopt;  // a loop, a name too long, a folder not to be searched
    }
    std::string name = path;
    for (int links = 0; links <= maximumLinks; ++links) {
        struct stat here {};
        if (lstat(name.c_str(), &here) != 0) {
            if (errno == ENOENT) return name;
            return std::nullopt;
        }
        if (!S_ISLNK(here.st_mode)) {
            // A file this process may not write is not replaced either: it
            // is opened as it always was, which fails.
            if (S_ISREG(here.st_mode) && access(name.c_str(), W_OK) == 0) return name;
            return std::nullopt;
        }
        const std::optional<std::string> target = linkTarget(name);
        if (!target) return std::nullopt;
        if (target->front() == '/') {
            name = *target;
        } else {
            const std::size_t slash = name.rfind('/');
            name =
                (slash == std::string::npos ? std::string() : name.substr(0, slash + 1)) + *target;
        }
    }
    return std::nullopt;
}

bool nameTaken(const Failure& failure) { return failure.error == EEXIST; }

Done copyModeBits(const std::string& from, const std::string& to) {
    struct stat st {};
    if (stat(from.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return systemFailure(errno, "stat", from);
    }
    if (chmod(to.c_str(), st.st_mode & 07777) == 0) return {};
    return systemFailure(errno, "chmod", to);
}

}  // namespace gambix::platform
