// The reason a system call failed, told on standard error as
// "gambix: <path>: <system's text>", beside the program's own message on
// standard output. Only failures that make the run fail are told: a probe
// whose failure is an ordinary outcome (is there an index?) says nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace gambix {

// Tells why a call failed, naming the path the failure names; a failure
// whose reason is not known tells nothing.
void reportFailure(const platform::Failure& failure);
// The same, naming another path (the one the user gave, where the call was
// given a temporary file or a file found from it).
void reportFailure(const std::string& path, const platform::Failure& failure);
// The same for a failure that may be there; nothing when it is not.
void reportFailure(const std::string& path, const std::optional<platform::Failure>& failure);

// Tells why a call on a path failed; the path is the one the call was
// given, its control bytes shown as '?' (printableName). An error number of 0 (the reason is not
// known) tells nothing.
void reportSystemError(const std::string& path, int error);

// The same with the reason in words of the program's own (a line too long
// to be text, say); an empty reason tells nothing.
void reportFailureReason(const std::string& path, std::string_view reason);

// Tests: collect the lines in a string instead of writing them to
// standard error; nullptr writes them out again.
void captureSystemErrorsInto(std::string* sink);

}  // namespace gambix
