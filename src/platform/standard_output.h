// Standard output, where every message of the program goes, and standard
// error, which only tells why standard output failed.
#pragma once

#include <cstddef>

namespace gambix::platform {

// Writes all bytes to standard output. 0 when they were all written, the
// system's error number otherwise.
int writeStandardOutput(const char* data, std::size_t n);

// Prints "gambix: standard output: <reason>" on standard error.
void reportStandardOutputFailure(int error);

// True when standard output is a terminal.
bool standardOutputIsTerminal();

}  // namespace gambix::platform
