#include "support/output_placement.h"

#include "support/console.h"
#include "support/system_error.h"

namespace gambix {

namespace {

// The temporary names an output gets, as the index's temporary file is
// named; a name that some earlier run left behind is passed over.
constexpr int namesTried = 1000;

std::string temporaryName(const std::string& file) {
    static long made = 0;
    return file + "." + std::to_string(platform::processId()) + "-" + std::to_string(made++) +
           ".tmp";
}

}  // namespace

OutputPlacement::~OutputPlacement() { discard(); }

bool OutputPlacement::create(const std::string& path, platform::OutputFile& file) {
    const std::optional<std::string> replaced = platform::replaceableFile(path);
    if (!replaced) return createDirectly(path, file);
    for (int n = 0; n < namesTried; ++n) {
        std::string name = temporaryName(*replaced);
        temporary_ = platform::TemporaryPath::create(name, [&] { return file.createNew(name); });
        if (temporary_.registered()) {
            replaced_ = *replaced;
            written_ = std::move(name);
            return true;
        }
        if (!platform::nameTaken(file.error())) break;
    }
    written_ = path;
    return false;
}

bool OutputPlacement::createDirectly(const std::string& path, platform::OutputFile& file) {
    written_ = path;
    return file.create(path);
}

void OutputPlacement::discard() {
    if (!temporary_.registered()) return;
    platform::removeFile(written_);
    temporary_.forget();
}

void OutputPlacement::finish(const std::string& path, const std::string& shownPath) {
    if (!temporary_.registered()) return;
    const auto status = platform::fileStatus(written_);
    const bool holdsBytes = status && status->size > 0;
    if (!holdsBytes && Console::instance().runFailed()) {
        discard();
        return;
    }
    int error = 0;
    if (!platform::copyModeBits(replaced_, written_, &error) ||
        !platform::renameFile(written_, replaced_, &error)) {
        reportSystemError(path, error);
        printFailure("Error writing %s\n", shownPath.c_str());
        discard();
        return;
    }
    temporary_.forget();
}

}  // namespace gambix
