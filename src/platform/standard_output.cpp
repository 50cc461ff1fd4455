#include "platform/standard_output.h"

#include <unistd.h>

#include "platform/descriptor_io.h"

namespace gambix::platform {

void writeStandardOutput(const char* data, std::size_t n) { writeFully(STDOUT_FILENO, data, n); }

bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace gambix::platform
