// What the commands share about databases read front to back: standard
// input as a database, compressed databases, and reads that fail midway.
#include "commands/databases/databases.h"
#include "pgn/pgn.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

bool isStandardInput(const std::string& path) { return path == platform::standardInputPath; }

// The test for standard input ends the check early, so "-" never reaches the file status lookup in
// checkAccess.
bool checkDatabaseAccess(const DatabasePath& path, PathName printed) {
    return isStandardInput(path.opened) || checkAccess(path, printed);
}

bool isCompressedFile(const std::string& path) {
    return platform::fileCompression(path) != platform::Compression::none;
}

bool refuseCompressed(const DatabasePath& path) {
    // The content is tested at the path as opened, while the message uses the shown name; a true
    // result means the caller has to stop.
    if (!isCompressedFile(path.opened)) return false;
    printFailure("%s is compressed; decompress it to index it.\n", path.shown.c_str());
    return true;
}

namespace {

// Both public overloads end here, each passing its reader's failed() and failure(), so the two
// kinds of reader are reported alike.
void reportReadFailure(bool failed, const std::optional<platform::Failure>& failure,
                       const DatabasePath& path, PathName printed) {
    if (!failed) return;
    // A reader can have failed without giving a reason; then the console message alone tells of
    // it.
    if (failure) reportFailure(path.opened, *failure);
    printFailure("Error reading %s\n", nameOf(path, printed).c_str());
}

}  // namespace

void reportReadFailure(const TextReader& in, const DatabasePath& path, PathName printed) {
    reportReadFailure(in.failed(), in.failure(), path, printed);
}

void reportReadFailure(const GameChunkReader& in, const DatabasePath& path, PathName printed) {
    reportReadFailure(in.failed(), in.failure(), path, printed);
}

}  // namespace gambix
