// ZIP extraction into one directory.
#pragma once

#include <string>
#include <vector>

#include "platform/failure.h"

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
// that are neither files nor folders (links, FIFOs, devices) are skipped;
// an entry whose path meets a file already there (its own path, or a
// folder of it) is passed over, so the first of two entries of the same
// path is kept. What was made is appended to `made`, folders before what
// they hold.
//
// The entries are those the central directory lists, and the archive is
// read whole only when every one it announces is there; an archive cut
// before its end record gives what its local headers still hold, and a
// pipe, which cannot be read from its end, is read by its local headers
// alone. A failure, with the first reason and the archive's path, when the
// archive could not be read whole: it cannot be opened or read (the system's error), is
// damaged, cut short, not a ZIP or its central directory is missing
// (EILSEQ), an entry is encrypted (ENOTSUP), an entry's path below
// targetDir would reach PATH_MAX (ENAMETOOLONG: it is never made, so every
// path made can be opened and removed by its name), or an entry could not
// be written. The other entries are still extracted; a partly written
// entry is removed.
Done extractZipArchive(const std::string& archivePath, const std::string& targetDir,
                       std::vector<ExtractedEntry>& made);

}  // namespace gambix::platform
