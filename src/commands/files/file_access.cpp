/*
 * Recognises archives and PGN files by name, checks that a path can be reached, and runs a routine
 * on the PGN files inside a ZIP archive. walkArchive ties the steps together: extractArchive
 * unpacks into a new numbered folder of the workspace, the routine gets one PGN file at a time,
 * and removeExtraction deletes the folder at the end.
 */
#include "commands/files/files.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

bool isArchivePath(const std::string& shownPath) { return contains(shownPath, ".ZIP"); }

bool isPgnPath(const std::string& shownPath) { return contains(shownPath, ".PGN"); }

bool checkAccess(const std::string& path, const std::string& shownPath) {
    int error = 0;
    if (platform::fileStatus(path, error)) return true;
    reportSystemError(path, error);
    printFailure("Error accessing %s\n", shownPath.c_str());
    return false;
}

// Gives nullopt only when the archive cannot be accessed. A later failure is reported but still
// gives a value, whose directory is empty if no folder could be made.
std::optional<ExtractedArchive> extractArchive(const std::string& workspace,
                                               const std::string& archivePath) {
    const std::string shown = toUpper(archivePath);
    if (!checkAccess(archivePath, shown)) return std::nullopt;

    ExtractedArchive extraction;
    bool made = false;
    // If UNZIP0 and UNZIP1 are already there, the folder becomes UNZIP2.
    for (int n = 0; n < 100000 && !made; ++n) {
        extraction.directory = platform::joinPath(workspace, "UNZIP" + std::to_string(n));
        made = platform::makeDirectory(extraction.directory);
        // A name that is taken exists; any other failure (no workspace, no
        // right to write in it) would fail for every name.
        if (!made && !platform::fileStatus(extraction.directory)) break;
    }
    bool complete = made && platform::extractZipArchive(archivePath, extraction.directory);
    // Names are gathered even after a failed extraction, so the files that did come out are still
    // handled.
    if (made) {
        if (auto entries = listDirectoryInOrder(extraction.directory)) {
            for (auto& entry : *entries) {
                if (!entry.isDirectory) extraction.names.push_back(std::move(entry.name));
            }
        }
    } else {
        extraction.directory.clear();
    }
    if (!complete) printFailure("Error extracting %s\n", shown.c_str());
    return extraction;
}

void removeExtraction(const ExtractedArchive& extraction) {
    if (!extraction.directory.empty()) platform::removeTree(extraction.directory);
}

void walkArchive(const std::string& workspace, const std::string& archivePath,
                 const PerFileRoutine& perFile) {
    auto extraction = extractArchive(workspace, archivePath);
    if (!extraction) return;
    for (const auto& name : extraction->names) {
        std::string path = platform::joinPath(extraction->directory, name);
        if (isPgnPath(toUpper(path))) perFile(workspace, path);
        platform::removeFile(path);
    }
    removeExtraction(*extraction);
}

}  // namespace gambix
