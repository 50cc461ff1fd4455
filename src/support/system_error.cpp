#include "support/system_error.h"

#include "base/base.h"
#include "platform/platform.h"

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

void reportFailure(const platform::Failure& failure) { reportFailure(failure.path, failure); }

void reportFailure(const std::string& path, const platform::Failure& failure) {
    reportFailureReason(path, failure.text());
}

void reportFailure(const std::string& path, const std::optional<platform::Failure>& failure) {
    if (failure) reportFailure(path, *failure);
}

void captureSystemErrorsInto(std::string* sink) { errorSink = sink; }

}  // namespace gambix
