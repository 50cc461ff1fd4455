/*
 * Decides whether an output is written under its own name or under a temporary one that is renamed
 * over the target at the end. A registered temporary_ marks the second case, from create until
 * finish or discard forgets it; without it both do nothing. The destructor discards, so an output
 * that never reaches finish leaves its target untouched.
 */
#include "support/output_placement.h"

#include <map>

namespace gambix {

namespace {

// The temporary names an output gets, as the index's temporary file is
// named; a name that some earlier run left behind is passed over.
constexpr int namesTried = 1000;

std::string temporaryName(const std::string& file) {
    // The counter is shared by all outputs of the process, so no name is made twice: process 4711
    // gets "a.pgn.4711-0.tmp", then "-1" for the next. The name extends the target's, which keeps
    // both in one folder for the rename.
    static long made = 0;
    return file + "." + std::to_string(platform::processId()) + "-" + std::to_string(made++) +
           ".tmp";
}

std::map<std::string, std::string>& redirections() {
    static std::map<std::string, std::string> map;
    return map;
}

}  // namespace

void redirectOutput(const std::string& path, const std::string& to) { redirections()[path] = to; }

OutputPlacement::~OutputPlacement() { discard(); }

platform::Done OutputPlacement::create(const std::string& path, platform::OutputFile& file) {
    // A redirection is found only by the exact path string and goes before the platform's answer.
    const auto redirected = redirections().find(path);
    const std::optional<std::string> replaced =
        redirected != redirections().end() ? redirected->second : platform::replaceableFile(path);
    if (!replaced) return createDirectly(path, file);
    for (int n = 0; n < namesTried; ++n) {
        std::string name = temporaryName(*replaced);
        temporary_ =
            platform::TemporaryPath::create(name, [&] { return file.createNew(name).ok(); });
        if (temporary_.registered()) {
            replaced_ = *replaced;
            written_ = std::move(name);
            return {};
        }
        // Only a taken name is worth another try; any other failure would meet the next name as
        // well.
        if (!platform::nameTaken(*file.failure())) break;
    }
    written_ = path;
    return *file.failure();
}

platform::Done OutputPlacement::useStandardOutput(platform::OutputFile& file) {
    written_ = "-";
    return file.openStandardOutput();
}

platform::Done OutputPlacement::createDirectly(const std::string& path,
                                               platform::OutputFile& file) {
    written_ = path;
    return file.create(path);
}

void OutputPlacement::discard() {
    if (!temporary_.registered()) return;
    // A file that cannot be removed is left behind; nothing else can be done.
    (void)platform::removeFile(written_);
    temporary_.forget();
}

platform::Done OutputPlacement::finish(const std::string& path, bool runFailed) {
    if (!temporary_.registered()) return {};
    const auto status = platform::fileStatus(written_);
    // A file whose status cannot be read counts as empty here.
    const bool holdsBytes = status && status->size > 0;
    if (!holdsBytes && runFailed) {
        discard();
        return {};
    }
    // The mode bits are set before the rename, so the target never appears with those of the
    // temporary file.
    platform::Done placed = platform::copyModeBits(replaced_, written_);
    if (placed) placed = platform::renameFile(written_, replaced_);
    if (!placed) {
        platform::Failure failure = placed.failure();
        // The message should name the output the user asked for, not the temporary file.
        failure.path = path;
        discard();
        return failure;
    }
    // The temporary name is gone after the rename, so the destructor must find nothing to remove.
    temporary_.forget();
    return {};
}

}  // namespace gambix
