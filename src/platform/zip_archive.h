// ZIP extraction into one directory.
#pragma once

#include <string>
#include <vector>

namespace gambix::platform {

// A folder or file an extraction made, by its path below the target
// directory ('/' between components).
struct ExtractedEntry {
    std::string path;
    bool isDirectory = false;
};

// Extracts every regular file of a ZIP archive into targetDir, which must
// exist, keeping the archive's folders. An entry's path is its stored name
// read as UTF-8 (the stored bytes when the name cannot be read so), less
// any leading '/' and any empty, "." or ".." component, so nothing is ever
// written outside targetDir. Folder entries make their folder; entries
// that are neither files nor folders (links among them) are skipped; an
// entry whose path meets a file already there (its own path, or a folder
// of it) is passed over, so the first of two entries of the same path is
// kept. What was made is appended to `made`, folders before what they
// hold. Returns false when the archive could not be read to its end
// (missing, damaged, not a ZIP) or an entry could not be written; what was
// extracted until then stays in targetDir, and a partly written entry is
// removed.
bool extractZipArchive(const std::string& archivePath, const std::string& targetDir,
                       std::vector<ExtractedEntry>& made);

}  // namespace gambix::platform
