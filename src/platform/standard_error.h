// Standard error, which carries only the system's reasons for failures;
// every message of the program itself goes to standard output.
#pragma once

#include <string>
#include <string_view>

namespace gambix::platform {

// Writes a text to standard error at once (unbuffered); a failure to do so
// is ignored, as there is nowhere left to report it.
void writeStandardError(std::string_view text);

// The system's text for an error number (strerror).
std::string errorText(int error);

}  // namespace gambix::platform
