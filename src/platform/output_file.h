// A file created for writing raw bytes, which remembers whether any write
// or the close failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gambix::platform {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file, or empties it when it exists. False on failure.
    bool create(const std::string& path);
    // Creates a file that does not exist yet, never opening one that does
    // (EEXIST then). False on failure.
    bool createNew(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }

    // Writes all n bytes; false (and remembered) when they could not all be
    // written.
    bool write(const void* data, std::size_t n);

    // Writes all n bytes at an offset without moving the position (for
    // rewriting a header); false (and remembered) on failure.
    bool writeAt(const void* data, std::size_t n, std::int64_t offset);

    // True when a write has failed.
    bool failed() const { return failed_; }
    // The system's error number of the first failure (creating, writing or
    // closing); 0 when nothing failed.
    int error() const { return error_; }

    // Closes the file; false when this or any earlier write failed.
    bool close();

  private:
    bool open(const std::string& path, int flags);
    void fail();

    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace gambix::platform
