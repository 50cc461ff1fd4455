// Standard output, where every message of the program goes.
#pragma once

#include <cstddef>

namespace gambix::platform {

// Writes all bytes to standard output (errors are ignored: there is nowhere
// else to report them).
void writeStandardOutput(const char* data, std::size_t n);

// True when standard output is a terminal.
bool standardOutputIsTerminal();

}  // namespace gambix::platform
