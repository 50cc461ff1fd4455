// Standard output, where every message of the program goes.
#pragma once

#include <cstddef>

namespace gambix::platform {

// Writes all bytes to standard output. 0 when they were all written, the
// system's error number otherwise.
int writeStandardOutput(const char* data, std::size_t n);

// True when standard output is a terminal.
bool standardOutputIsTerminal();

}  // namespace gambix::platform
