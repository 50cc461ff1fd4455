/*
 * Opens a command's output file, or reports the failure and returns null, which callers must test
 * for.
 */
#include "commands/databases/databases.h"
#include "support/support.h"

namespace gambix {

std::unique_ptr<BufferedOutputFile> openOutput(const std::string& path, OutputMode mode,
                                               OutputFailureText failure) {
    auto output = std::make_unique<BufferedOutputFile>(path, mode);
    if (output->isOpen()) return output;
    reportFailure(path, output->failure());
    // An empty before drops after too: no message is printed here, but the failure is still
    // marked.
    if (failure.before.empty()) {
        Console::instance().markFailure();
    } else {
        // The explicit lengths mean neither text needs a terminating zero.
        printFailure("%.*s%s%.*s", static_cast<int>(failure.before.size()), failure.before.data(),
                     path.c_str(), static_cast<int>(failure.after.size()), failure.after.data());
    }
    return nullptr;
}

}  // namespace gambix
