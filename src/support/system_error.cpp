/*
 * Each reportFailure overload picks the path to name and passes it with the failure's text to
 * tell, which writes one line to standard error or to the string set as sink.
 */
#include "support/system_error.h"

#include "base/base.h"
#include "platform/platform.h"

namespace gambix {

namespace {

// Not owned and not locked: the string must outlive its use as sink.
std::string* errorSink = nullptr;

void tell(const std::string& path, const std::string& reason) {
    if (reason.empty()) return;
    // The path keeps its case; its control bytes are shown as in messages.
    const std::string line = "gambix: " + printableName(path) + ": " + reason + "\n";
    if (errorSink != nullptr) {
        errorSink->append(line);
    } else {
        platform::writeStandardError(line);
    }
}

}  // namespace

void reportFailure(const platform::Failure& failure) { tell(failure.path, failure.text()); }

void reportFailure(const std::string& path, const platform::Failure& failure) {
    tell(path, failure.text());
}

void reportFailure(const std::string& path, const std::optional<platform::Failure>& failure) {
    if (failure) tell(path, failure->text());
}

void captureSystemErrorsInto(std::string* sink) { errorSink = sink; }

}  // namespace gambix
