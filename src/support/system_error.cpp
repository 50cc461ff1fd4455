#include "support/system_error.h"

#include "platform/platform.h"
#include "support/console.h"

namespace gambix {

namespace {
std::string* errorSink = nullptr;
}

void reportSystemError(const std::string& path, int error) {
    if (error == 0) return;
    reportFailureReason(path, platform::errorText(error));
}

void reportFailureReason(const std::string& path, std::string_view reason) {
    if (reason.empty()) return;
    // The path may hold a NUL byte (from an archive entry's name); the
    // line shows it up to there, as every message does.
    const std::string shownPath(path.c_str());
    const std::string line = "gambix: " + shownPath + ": " + std::string(reason) + "\n";
    if (errorSink != nullptr) {
        errorSink->append(line);
    } else {
        platform::writeStandardError(line);
    }
}

void reportReadError(const std::string& path, int error) {
    reportSystemError(path, error);
    Console::instance().markFailure();
}

void captureSystemErrorsInto(std::string* sink) { errorSink = sink; }

}  // namespace gambix
