// A file opened for reading raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace gambix::platform {

class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;

    // Opens a regular file (or anything readable that is not a directory).
    // A failure when the path cannot be opened or names a directory.
    Done open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    // The path last opened.
    const std::string& path() const { return path_; }

    // Reads up to n bytes at the current position; the count read, 0 at the
    // end, or the failure (bytes read before one are handed out first; it
    // shows on the next read).
    Result<std::size_t> read(void* data, std::size_t n);

    // Reads up to n bytes at an offset, without moving the position; fewer
    // bytes only at the end of the file; the failure otherwise (EBADF for
    // a file not open, EINVAL for an offset before the start).
    Result<std::size_t> readAt(void* data, std::size_t n, std::int64_t offset);
    // readAt for threads that read the one file at once: nothing is
    // remembered, so a failure is only returned (naming the path).
    Result<std::size_t> readAtFromAnyThread(void* data, std::size_t n, std::int64_t offset) const;

    // The file's size in bytes, -1 when unknown.
    std::int64_t size() const;

    // The last failed open or read, naming the path opened; nothing when
    // none failed.
    const std::optional<Failure>& failure() const { return failure_; }

    // Tells the system the file will be read front to back.
    void adviseSequential();

  private:
    Failure fail(int error, const char* operation);

    int fd_ = -1;
    std::string path_;
    std::optional<Failure> failure_;
};

}  // namespace gambix::platform
