#include "support/system_error.h"

#include "base/base.h"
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
    // The path keeps its case; its control bytes are shown as in messages.
    const std::string line = "gambix: " + printableName(path) + ": " + std::string(reason) + "\n";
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
