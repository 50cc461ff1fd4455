// JOIN and JOINRECURSE: gather the PGN files of a directory (and, with
// recursion, of its sub-directories) into one output file. Archives met on
// the way are extracted and their whole tree joined. Each PGN file is
// copied whole, or handed to the routine the caller gave (with criteria,
// the one that filters it into the output).
#include "commands/databases/databases.h"
#include "commands/files/files.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

void announceDirectory(const std::string& path) {
    printMessage("\nProcessing directory: %s...\n", toUpper(path).c_str());
}

// An archive's tree, walked as a recursive walk of its folders would meet
// it, each file deleted once joined.
void joinExtraction(const CommandContext& context, const ExtractedArchive& extraction,
                    BufferedOutputFile& output, const JoinOptions& options);

void joinFile(const CommandContext& context, const DatabasePath& file, BufferedOutputFile& output,
              const JoinOptions& options) {
    const std::string& path = file.opened;
    const std::string& shown = file.shown;
    // The output may lie inside the walked tree (or be reached by a link):
    // joining it into itself would never end. Neither the file it will
    // replace nor the temporary file it is written to is joined.
    if (platform::sameFile(path, output.path()) || platform::sameFile(path, output.writtenPath()))
        return;
    // Only regular files are joined: reading a FIFO would wait for a
    // writer, and a device (a terminal, /dev/zero) may never end. A file
    // that vanished since the listing is left to the copy, which reports it.
    const auto kind = platform::fileKind(path);
    if (kind != platform::FileKind::regular && kind != platform::FileKind::none) return;

    if (isArchivePath(shown)) {
        auto extraction = extractArchive(context, file);
        if (!extraction) {
            printFailure("Unable to unzip %s.\n", shown.c_str());
            return;
        }
        if (!extraction->directory.empty()) joinExtraction(context, *extraction, output, options);
        removeExtraction(*extraction);
        return;
    }
    if (!isPgnPath(shown)) return;

    if (options.perFile) {
        options.perFile(context, file, output);
        return;
    }
    // A file that vanished since the listing shows 0 bytes; appendFile
    // then reports that it cannot be opened.
    const auto status = platform::fileStatus(path);
    printMessage("Processing file %s (%ld bytes)...\n", shown.c_str(),
                 static_cast<long>(status ? status->size : 0));
    // A file whose last line has no line end must not run into the first
    // line of the next one.
    if (const auto last = output.lastByte(); last && *last != '\n') output.write("\n");
    const platform::Done appended = output.appendFile(file.opened, LineEnds::convert);
    if (!appended) {
        reportFailure(appended.failure());
        if (std::string_view(appended.failure().operation) == "open") {
            printFailure("Error opening %s.\n", shown.c_str());
        } else {
            printFailure("Error reading %s\n", shown.c_str());
        }
    }
}

void joinExtraction(const CommandContext& context, const ExtractedArchive& extraction,
                    BufferedOutputFile& output, const JoinOptions& options) {
    announceDirectory(extraction.directory);
    for (const auto& entry : extraction.entries) {
        const DatabasePath path(platform::joinPath(extraction.directory, entry.path));
        if (entry.isDirectory) {
            announceDirectory(path.opened);
            continue;
        }
        joinFile(context, path, output, options);
        // What cannot be removed goes with the extraction's folder.
        (void)platform::removeFile(path.opened);
    }
    output.flush();
}

}  // namespace

void joinDirectory(const CommandContext& context, const std::string& directory,
                   BufferedOutputFile& output, const JoinOptions& options) {
    // A working directory that cannot be named is walked as "", which
    // cannot be listed.
    const std::string path =
        directory == "." ? platform::currentDirectory().value_or("") : directory;
    announceDirectory(path);

    // Links to directories are listed as files, so a link that leads back
    // into the tree cannot make the walk go round.
    const auto entries = listDirectoryInOrder(path);
    if (!entries) {
        reportFailure(entries.failure());
        context.console.markFailure();
    } else {
        for (const auto& entry : *entries) {
            const std::string entryPath = platform::joinPath(path, entry.name);
            if (entry.isDirectory) {
                if (options.recurse) joinDirectory(context, entryPath, output, options);
                continue;
            }
            joinFile(context, DatabasePath(entryPath), output, options);
        }
    }
    output.flush();
}

}  // namespace gambix
