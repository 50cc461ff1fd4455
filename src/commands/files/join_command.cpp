// JOIN and JOINRECURSE: gather the PGN files of a directory (and, with
// recursion, of its sub-directories) into one output file. Archives met on
// the way are extracted and joined like a directory. Without criteria each
// PGN file is copied whole; with criteria it is filtered into the output.
#include "commands/files/files.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

void joinFile(const std::string& workspace, const std::string& path, BufferedOutputFile& output,
              const JoinOptions& options) {
    const std::string shown = toUpper(path);
    // The output may lie inside the walked tree (or be reached by a link):
    // joining it into itself would never end.
    if (platform::sameFile(path, output.path())) return;

    if (isArchivePath(shown)) {
        auto extraction = extractArchive(workspace, path);
        if (!extraction) {
            printFailure("Unable to unzip %s.\n", shown.c_str());
            return;
        }
        if (!extraction->directory.empty()) {
            joinDirectory(workspace, extraction->directory, output,
                          JoinOptions{options.recurse, true, options.filter});
        }
        removeExtraction(*extraction);
        return;
    }
    if (!isPgnPath(shown)) return;

    if (options.filter) {
        options.filter(workspace, path, output);
        return;
    }
    // A file that vanished since the listing shows 0 bytes; appendFile
    // then reports that it cannot be opened.
    const auto status = platform::fileStatus(path);
    printMessage("Processing file %s (%ld bytes)...\n", shown.c_str(),
                 static_cast<long>(status ? status->size : 0));
    output.appendFile(path, shown, LineEnds::convert);
}

}  // namespace

void joinDirectory(const std::string& workspace, const std::string& directory,
                   BufferedOutputFile& output, const JoinOptions& options) {
    const std::string path = directory == "." ? platform::currentDirectory() : directory;
    printMessage("\nProcessing directory: %s...\n", toUpper(path).c_str());

    // Links to directories are listed as files, so a link that leads back
    // into the tree cannot make the walk go round.
    const auto entries = listDirectoryInOrder(path);
    if (!entries) {
        Console::instance().markFailure();
    } else {
        for (const auto& entry : *entries) {
            const std::string entryPath = platform::joinPath(path, entry.name);
            if (entry.isDirectory) {
                if (options.recurse) {
                    joinDirectory(workspace, entryPath, output,
                                  JoinOptions{.recurse = true, .filter = options.filter});
                }
                continue;
            }
            joinFile(workspace, entryPath, output, options);
            if (options.deleteAfter) platform::removeFile(entryPath);
        }
    }
    output.flush();
}

}  // namespace gambix
