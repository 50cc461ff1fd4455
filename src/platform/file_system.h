// Paths, file status and directories.
//
// Paths are opened, created, listed and deleted exactly as the user wrote
// them; upper case is only ever for showing. The separator lives here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace gambix::platform {

inline constexpr char pathSeparator = '/';

// dir, one separator, name.
std::string joinPath(std::string_view dir, std::string_view name);

struct FileStatus {
    bool isDirectory = false;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Status of the file or directory a path names (links followed), or why
// there is none.
Result<FileStatus> fileStatus(const std::string& path);

// True when both paths name the same existing file (device and inode).
bool sameFile(const std::string& a, const std::string& b);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
};

// The entries of a directory, in the order the system gives them.
// ".", ".." and files whose name begins with '.' are left out;
// directories are listed whatever their name. A symbolic link to a
// directory is listed as a file, so that walks never descend into it.
// The failure when the directory cannot be listed.
Result<std::vector<DirectoryEntry>> listDirectory(const std::string& path);

// Renames a file over another (atomically replacing it). A failure names
// the path renamed to.
Done renameFile(const std::string& from, const std::string& to);

// Deletes a file.
Done removeFile(const std::string& path);

// Deletes a directory with everything it holds (links are removed, never
// followed). Failures are ignored.
void removeTree(const std::string& path);

// Creates a directory; a failure when it exists already (EEXIST) or cannot
// be made.
Done makeDirectory(const std::string& path);

// The absolute path of the current working directory.
Result<std::string> currentDirectory();

}  // namespace gambix::platform
