/*
 * Builds a failure from either an error number or words, leaving the other at 0 or empty; text()
 * prefers the words and gives nothing for neither.
 */
#include "platform/failure.h"

#include "platform/standard_error.h"

namespace gambix::platform {

std::string Failure::text() const {
    if (!reason.empty()) return reason;
    return error == 0 ? std::string() : errorText(error);
}

Failure systemFailure(int error, const char* operation, std::string path) {
    return Failure{error, operation, std::move(path), {}};
}

Failure reasonFailure(std::string reason, const char* operation, std::string path) {
    return Failure{0, operation, std::move(path), std::move(reason)};
}

}  // namespace gambix::platform
