#include <algorithm>

#include "commands/databases/databases.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

namespace {

// One component of an extracted path after another, compared as a folder
// listing sorts names: by their upper-cased form, then by their own
// spelling. A folder comes before what it holds.
bool walkedBefore(const platform::ExtractedEntry& a, const platform::ExtractedEntry& b) {
    std::string_view x = a.path;
    std::string_view y = b.path;
    for (;;) {
        const std::string_view cx = x.substr(0, x.find(platform::pathSeparator));
        const std::string_view cy = y.substr(0, y.find(platform::pathSeparator));
        if (cx != cy) {
            const std::string ux = upperCaseKey(cx);
            const std::string uy = upperCaseKey(cy);
            return ux != uy ? ux < uy : cx < cy;
        }
        if (cx.size() == x.size() || cy.size() == y.size())
            return cx.size() == x.size() && cy.size() != y.size();
        x.remove_prefix(cx.size() + 1);
        y.remove_prefix(cy.size() + 1);
    }
}

}  // namespace

bool isArchivePath(const std::string& shownPath) { return contains(shownPath, ".ZIP"); }

bool isPgnPath(const std::string& shownPath) { return contains(shownPath, ".PGN"); }

bool checkAccess(const DatabasePath& path, PathName printed) {
    const platform::Result<platform::FileStatus> status = platform::fileStatus(path.opened);
    if (status) return true;
    reportFailure(status.failure());
    printFailure("Error accessing %s\n", nameOf(path, printed).c_str());
    return false;
}

std::optional<ExtractedArchive> extractArchive(const CommandContext& context,
                                               const DatabasePath& archive) {
    const std::string& shown = archive.shown;
    if (!checkAccess(archive, PathName::shown)) return std::nullopt;

    ExtractedArchive extraction;
    std::optional<platform::Failure> failure;
    for (int n = 0; n < 100000 && !extraction.folder.registered(); ++n) {
        extraction.directory = platform::joinPath(context.workspace, "UNZIP" + std::to_string(n));
        bool taken = false;
        extraction.folder = platform::TemporaryPath::create(extraction.directory, [&] {
            const platform::Done made = platform::makeFreshDirectory(extraction.directory);
            taken = !made && platform::nameTaken(made.failure());
            if (!made && !taken) failure = made.failure();
            return made.ok();
        });
        // A name whose place holds anything (a folder, a file, a link that
        // leads nowhere) is taken; any other failure (no workspace, no right
        // to write in it) would fail for every name.
        if (!extraction.folder.registered() && !taken) break;
    }
    if (!extraction.folder.registered()) {
        if (failure) reportFailure(*failure);
        extraction.directory.clear();
        printFailure("Error extracting %s\n", shown.c_str());
        return extraction;
    }
    const platform::Done complete =
        platform::extractZipArchive(archive.opened, extraction.directory, extraction.entries);
    // The extracted tree in the order a recursive walk of its folder
    // listings meets it.
    std::stable_sort(extraction.entries.begin(), extraction.entries.end(), walkedBefore);
    if (!complete) {
        reportFailure(archive.named, complete.failure());
        printFailure("Error extracting %s\n", shown.c_str());
    }
    return extraction;
}

void removeExtraction(ExtractedArchive& extraction) {
    if (!extraction.directory.empty()) platform::removeTree(extraction.directory);
    extraction.folder.forget();
}

void walkArchive(const CommandContext& context, const DatabasePath& archive,
                 const PerFileRoutine& perFile) {
    auto extraction = extractArchive(context, archive);
    if (!extraction) return;
    for (const auto& entry : extraction->entries) {
        if (entry.isDirectory) continue;
        const DatabasePath path(platform::joinPath(extraction->directory, entry.path));
        if (isPgnPath(path.shown)) perFile(context, path);
        // What cannot be removed goes with the extraction's folder.
        (void)platform::removeFile(path.opened);
    }
    removeExtraction(*extraction);
}

}  // namespace gambix
