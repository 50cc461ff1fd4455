// What the commands share about databases read front to back: standard
// input as a database, compressed databases, and reads that fail midway.
#include "commands/databases/databases.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

bool isStandardInput(const std::string& path) { return path == platform::standardInputPath; }

bool checkDatabaseAccess(const std::string& path, const std::string& shownPath) {
    return isStandardInput(path) || checkAccess(path, shownPath);
}

bool isCompressedFile(const std::string& path) {
    return platform::fileCompression(path) != platform::Compression::none;
}

bool refuseCompressed(const std::string& path, const std::string& shownPath) {
    if (!isCompressedFile(path)) return false;
    printFailure("%s is compressed; decompress it to index it.\n", shownPath.c_str());
    return true;
}

void reportReadFailure(const TextReader& in, const std::string& path,
                       const std::string& shownPath) {
    if (!in.failed()) return;
    if (const std::optional<platform::Failure> failure = in.failure())
        reportFailure(path, *failure);
    printFailure("Error reading %s\n", shownPath.c_str());
}

}  // namespace gambix
