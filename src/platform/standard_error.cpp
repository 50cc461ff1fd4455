#include "platform/standard_error.h"

#include <unistd.h>

#include <cstring>

#include "platform/descriptor_io.h"

namespace gambix::platform {

void writeStandardError(std::string_view text) {
    // Nowhere is left to tell a failure of this write.
    (void)writeFully(STDERR_FILENO, text.data(), text.size());
}

std::string errorText(int error) {
    if (error == trailingDataError) return "trailing data after the compressed data";
    return std::strerror(error);
}

}  // namespace gambix::platform
