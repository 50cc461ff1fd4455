// Builds ZIP archives for tests, including entries no sane archiver makes
// (names with "..", absolute names, links).
#pragma once

#include <string>
#include <vector>

namespace gambix::testing {

struct ZipEntry {
    enum class Kind { file, directory, symlink };
    std::string name;
    std::string content;  // the data of a file, the target of a link
    Kind kind = Kind::file;
};

// Writes a ZIP archive at path, with ZIP64 end records beside the classic
// one when zip64 is set; false on failure.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries, bool zip64 = false);

}  // namespace gambix::testing
