// Standard output, where every message of the program goes.
#pragma once

#include <cstddef>

#include "platform/failure.h"

namespace gambix::platform {

// Writes all bytes to standard output; a failure names "standard output".
Done writeStandardOutput(const char* data, std::size_t n);

// True when standard output is a terminal.
bool standardOutputIsTerminal();

}  // namespace gambix::platform
