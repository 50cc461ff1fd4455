// Reads and writes of a whole byte count on a file descriptor. The system
// may transfer fewer bytes than asked, or be interrupted by a signal before
// it transfers any; these loops go on until the count is done, the file
// ends (reads) or the call fails for a reason other than the interruption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace gambix::platform {

// What a loop transferred: the bytes done before the end, and the failure
// of a call (not merely interrupted) that stopped it, with no path: the
// file is known by its descriptor.
struct Transfer {
    std::size_t bytes = 0;
    std::optional<Failure> failure;
    bool failed() const { return failure.has_value(); }
};

// Reads up to n bytes from the current position; stops early at the end.
Transfer readFully(int fd, void* data, std::size_t n);
// Reads up to n bytes from offset, leaving the position alone.
Transfer readFullyAt(int fd, void* data, std::size_t n, std::int64_t offset);

// What keepReadable found a descriptor to name.
struct Readable {
    bool regular = false;  // a regular file, rather than a pipe or a device
};

// Keeps a descriptor just opened for reading from path when it can be read
// as a file. A directory (EISDIR), or a descriptor that cannot be examined,
// is closed: the failure names path.
Result<Readable> keepReadable(int fd, const std::string& path);

// Writes all n bytes at the current position; a failure when a write
// failed or could make no progress (EIO for a write that made no progress
// without a reason), with no path. A pipe without a reader ends the run as
// SIGPIPE does, after the interrupt cleanup (interrupt_cleanup.h).
Done writeFully(int fd, const void* data, std::size_t n);
// Writes all n bytes at offset, leaving the position alone.
Done writeFullyAt(int fd, const void* data, std::size_t n, std::int64_t offset);

}  // namespace gambix::platform
