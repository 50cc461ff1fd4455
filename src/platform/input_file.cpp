#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/descriptor_io.h"

namespace gambix::platform {

InputFile::~InputFile() { close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
    }
    return *this;
}

bool InputFile::open(const std::string& path) {
    close();
    error_ = 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    if (!keepReadable(fd, error_)) return false;
    fd_ = fd;
    return true;
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::ptrdiff_t InputFile::read(void* data, std::size_t n) {
    if (fd_ < 0) return -1;
    // Bytes read before a failure are handed out; the failure shows on the
    // next read.
    const Transfer t = readFully(fd_, data, n);
    if (t.failed) error_ = errno;
    if (t.failed && t.bytes == 0) return -1;
    return static_cast<std::ptrdiff_t>(t.bytes);
}

std::ptrdiff_t InputFile::readAt(void* data, std::size_t n, std::int64_t offset) {
    if (fd_ < 0 || offset < 0) return -1;
    const Transfer t = readFullyAt(fd_, data, n, offset);
    if (t.failed) {
        error_ = errno;
        return -1;
    }
    return static_cast<std::ptrdiff_t>(t.bytes);
}

std::int64_t InputFile::size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

void InputFile::adviseSequential() {
#if defined(POSIX_FADV_SEQUENTIAL)
    if (fd_ >= 0) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

}  // namespace gambix::platform
