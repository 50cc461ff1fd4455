// Standard error, which carries only the system's reasons for failures;
// every message of the program itself goes to standard output.
#pragma once

#include <string>
#include <string_view>

namespace gambix::platform {

// Writes a text to standard error at once (unbuffered); a failure to do so
// is ignored, as there is nowhere left to report it.
void writeStandardError(std::string_view text);

// A reason that comes from no system call but is told the same way: an
// error number above the system's own, with its text from errorText.
// Bytes follow the last stream of a compressed file that begin no stream.
inline constexpr int trailingDataError = 0x10000;

// The text for an error number: the system's (strerror), or the
// program's own for the numbers above.
std::string errorText(int error);

}  // namespace gambix::platform
