// The reason a call failed, told on standard error as
// "gambix: <path>: <reason>", beside the program's own message on standard
// output: the system's text for its error number, or the program's own
// words (a line too long to be text, say). Only failures that make the run
// fail are told: a probe whose failure is an ordinary outcome (is there an
// index?) says nothing. The commands alone tell them; the layers below
// hand their failures back.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace gambix {

// Tells why a call failed, naming the path the failure names, its control
// bytes shown as '?' (printableName); a failure whose reason is not known
// tells nothing.
void reportFailure(const platform::Failure& failure);
// The same, naming another path (the one the user gave, where the call was
// given a temporary file or a file found from it).
void reportFailure(const std::string& path, const platform::Failure& failure);
// The same for a failure that may be there; nothing when it is not.
void reportFailure(const std::string& path, const std::optional<platform::Failure>& failure);

// Tests: collect the lines in a string instead of writing them to
// standard error; nullptr writes them out again.
void captureSystemErrorsInto(std::string* sink);

}  // namespace gambix
