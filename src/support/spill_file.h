// SpillFile: a run of an external sort (held by pointer: it stays put), written once front to back
// into the spill folder (the workspace) and read back, by offset, from any thread. Each file has a
// name no other run or process uses; it is registered with the interrupt cleanup while it exists,
// so that a run stopped by a signal leaves none behind, and it is removed when the object goes,
// however the command ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace gambix {

class SpillFile {
  public:
    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Creates a new file in spillFolder(); the failure names its path.
    platform::Done create();
    bool exists() const { return path_.registered(); }
    const std::string& path() const { return path_.path(); }

    // Appends bytes; they are written a few MiB at a time. A failure is
    // kept and handed back by finishWriting.
    void append(const void* data, std::size_t n);
    // Writes what is buffered, closes the file and opens it for reading;
    // the first failure of any write, naming the file.
    platform::Done finishWriting();
    // The bytes appended.
    std::int64_t size() const { return size_; }

    // Reads up to n bytes at an offset (after finishWriting); fewer only
    // at the end. Safe from several threads at once.
    platform::Result<std::size_t> readAt(void* data, std::size_t n, std::int64_t offset) const;

  private:
    void flush();
    void remove();

    platform::TemporaryPath path_;
    platform::OutputFile out_;
    platform::InputFile in_;
    std::vector<char> buffer_;
    std::int64_t size_ = 0;
    std::optional<platform::Failure> failure_;
};

// Reads a spill file front to back through a buffer of its own.
class SpillReader {
  public:
    SpillReader(const SpillFile& file, std::size_t bufferBytes);
    // Reads only the bytes from begin up to end (at most the file's).
    SpillReader(const SpillFile& file, std::size_t bufferBytes, std::int64_t begin,
                std::int64_t end);
    // Reads exactly n bytes; false at the end of the file or when the read
    // failed (failure() tells which).
    bool read(void* data, std::size_t n);
    const std::optional<platform::Failure>& failure() const { return failure_; }

  private:
    bool refill();

    const SpillFile& file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t offset_ = 0;
    std::int64_t limit_ = std::numeric_limits<std::int64_t>::max();
    std::optional<platform::Failure> failure_;
};

}  // namespace gambix
