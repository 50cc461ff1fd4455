/*
 * Wraps the system's calls on paths and directories; except in removeTree, a failed call comes
 * back as a Failure holding errno. fileStatus follows links, while listDirectory and removeTree
 * use lstat, so that a link counts as an entry of its own and not as what it leads to. Both get
 * the paths of entries from joinPath, and DirCloser closes their directory streams on each way
 * out.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace gambix::platform {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path.append(dir);
    path.push_back(pathSeparator);
    path.append(name);
    return path;
}

Result<FileStatus> fileStatus(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return systemFailure(errno, "stat", path);
    FileStatus status;
    status.isDirectory = S_ISDIR(st.st_mode);
    status.size = static_cast<std::int64_t>(st.st_size);
#if defined(__APPLE__)
    status.modifiedNanoseconds =
        static_cast<std::int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    // The cast comes before the product so that it is worked out in 64 bits: 2 s and 5 ns give
    // 2000000005.
    status.modifiedNanoseconds =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    status.device = static_cast<std::uint64_t>(st.st_dev);
    status.inode = static_cast<std::uint64_t>(st.st_ino);
    return status;
}

bool sameFile(const std::string& a, const std::string& b) {
    auto sa = fileStatus(a);
    auto sb = fileStatus(b);
    // An inode number is unique only within its device, so both must match. A path without a
    // status makes the answer false, even when a and b are equal.
    return sa && sb && sa->device == sb->device && sa->inode == sb->inode;
}

Result<std::vector<DirectoryEntry>> listDirectory(const std::string& path) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) return systemFailure(errno, "list", path);
    std::vector<DirectoryEntry> entries;
    while (dirent* e = readdir(dir.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDirectory = false;
        struct stat st {};
        if (lstat(joinPath(path, name).c_str(), &st) == 0) isDirectory = S_ISDIR(st.st_mode);
        // An entry lstat cannot examine counts as a file here, so it is dropped too if its name
        // begins with a dot.
        if (!isDirectory && name[0] == '.') continue;
        entries.push_back({std::move(name), isDirectory});
    }
    return entries;
}

Done renameFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    return systemFailure(errno, "rename", to);
}

Done removeFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) return {};
    return systemFailure(errno, "remove", path);
}

void removeTree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str())); dir) {
            std::vector<std::string> names;
            while (dirent* e = readdir(dir.get())) {
                std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(std::move(name));
            }
            // The names are gathered and the stream closed before descending, so that a deep tree
            // does not hold one descriptor open per level and nothing is deleted while the
            // directory is being read.
            dir.reset();
            for (const auto& name : names) removeTree(joinPath(path, name));
        }
        // rmdir takes only an empty directory: an entry that could not be deleted keeps its
        // parents in place as well.
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

Done makeDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return {};
    return systemFailure(errno, "make directory", path);
}

Result<std::string> currentDirectory() {
    std::string buffer(4096, '\0');
    // ERANGE means the path and its final zero do not fit: 4096 bytes become 8192, then 16384,
    // until they do.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return systemFailure(errno, "getcwd", ".");
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

}  // namespace gambix::platform
