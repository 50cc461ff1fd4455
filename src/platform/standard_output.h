// Standard output, where every message of the program goes (standard
// error instead while an output of the run is standard output).
#pragma once

#include <cstddef>

#include "platform/failure.h"

namespace gambix::platform {

// Writes all bytes to standard output; a failure names "standard output".
Done writeStandardOutput(const char* data, std::size_t n);

// True when standard output is a terminal.
bool standardOutputIsTerminal();

// Writes all bytes to standard error; a failure names "standard error".
Done writeStandardErrorBytes(const char* data, std::size_t n);
// True when standard error is a terminal.
bool standardErrorIsTerminal();

}  // namespace gambix::platform
