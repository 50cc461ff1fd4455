// Reads and writes of a whole byte count on a file descriptor. The system
// may transfer fewer bytes than asked, or be interrupted by a signal before
// it transfers any; these loops go on until the count is done, the file
// ends (reads) or the call fails for a reason other than the interruption.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gambix::platform {

struct Transfer {
    std::size_t bytes = 0;  // transferred before the end or the failure
    bool failed = false;    // a call failed (not merely interrupted)
};

// Reads up to n bytes from the current position; stops early at the end.
Transfer readFully(int fd, void* data, std::size_t n);
// Reads up to n bytes from offset, leaving the position alone.
Transfer readFullyAt(int fd, void* data, std::size_t n, std::int64_t offset);

// Keeps a descriptor just opened for reading when it can be read as a
// file: true, with `regular` telling whether it names a regular file
// (rather than a pipe or a device). A directory, or a descriptor that
// cannot be examined, is closed: false, with the reason in `error`.
bool keepReadable(int fd, int& error, bool* regular = nullptr);

// Writes all n bytes at the current position; false when a write failed
// or could make no progress (errno then holds the reason; EIO for a write
// that made no progress without one). A pipe without a reader ends the
// run as SIGPIPE does, after the interrupt cleanup (interrupt_cleanup.h).
bool writeFully(int fd, const void* data, std::size_t n);
// Writes all n bytes at offset, leaving the position alone.
bool writeFullyAt(int fd, const void* data, std::size_t n, std::int64_t offset);

}  // namespace gambix::platform
