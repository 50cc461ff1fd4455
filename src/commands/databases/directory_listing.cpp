// The order in which JOIN and the archive walk meet the files of a folder:
// the same on every system, whatever order the directory itself keeps.
#include <algorithm>
#include <utility>

#include "commands/databases/databases.h"

namespace gambix {

platform::Result<std::vector<platform::DirectoryEntry>> listDirectoryInOrder(
    const std::string& path) {
    auto entries = platform::listDirectory(path);
    if (!entries) return entries;
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i)
        keys.emplace_back(upperCaseKey((*entries)[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return (*entries)[x.second].name < (*entries)[y.second].name;
    });
    std::vector<platform::DirectoryEntry> sorted;
    sorted.reserve(entries->size());
    for (const auto& key : keys) sorted.push_back(std::move((*entries)[key.second]));
    return sorted;
}

}  // namespace gambix
