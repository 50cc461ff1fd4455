// ZIP extraction into one directory.
#pragma once

#include <string>

namespace gambix::platform {

// Extracts every regular file of a ZIP archive directly into targetDir,
// which must exist. Stored folder names are dropped (an entry's name is its
// stored name cut after the last '/'); a later entry of the same name
// replaces an earlier one; entries that are not regular files, or whose
// name would leave the directory, are skipped. Nothing is ever written
// outside targetDir. Returns false when the archive could not be read to
// its end (missing, damaged, not a ZIP); what was extracted until then
// stays in targetDir, and a partly written entry is removed.
bool extractZipArchive(const std::string& archivePath, const std::string& targetDir);

}  // namespace gambix::platform
