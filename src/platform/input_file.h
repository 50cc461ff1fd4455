// A file opened for reading raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    // False when the path cannot be opened or names a directory.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Reads up to n bytes at the current position; the count read, 0 at the
    // end, -1 on an error.
    std::ptrdiff_t read(void* data, std::size_t n);

    // Reads up to n bytes at an offset, without moving the position; fewer
    // bytes only at the end of the file; -1 on an error.
    std::ptrdiff_t readAt(void* data, std::size_t n, std::int64_t offset);

    // The file's size in bytes, -1 when unknown.
    std::int64_t size() const;

    // The system's error number of the last failed open or read; 0 when
    // none failed.
    int error() const { return error_; }

    // Tells the system the file will be read front to back.
    void adviseSequential();

  private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace gambix::platform
