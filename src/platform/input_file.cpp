/*
 * Owns one descriptor, -1 when there is none, and hands it over on a move so that it is closed
 * once. open() sets fd_ only after keepReadable has accepted the descriptor, since a refused one
 * is already closed there. read() advances the file's position and readAt() does not; both
 * remember a failed transfer through fail(), which readAtFromAnyThread() avoids.
 */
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
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      failure_(std::move(other.failure_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        failure_ = std::move(other.failure_);
    }
    return *this;
}

Failure InputFile::fail(int error, const char* operation) {
    failure_ = systemFailure(error, operation, path_);
    return *failure_;
}

Done InputFile::open(const std::string& path) {
    close();
    // Stored before the attempt, because fail() takes the path from here.
    path_ = path;
    failure_.reset();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno, "open");
    if (Result<Readable> kept = keepReadable(fd, path); !kept) {
        failure_ = kept.failure();
        return *failure_;
    }
    fd_ = fd;
    return {};
}

void InputFile::close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second close harmless, such as the destructor's after an explicit one. path_ and
    // failure_ stay readable.
    fd_ = -1;
}

Result<std::size_t> InputFile::read(void* data, std::size_t n) {
    if (fd_ < 0) return systemFailure(EBADF, "read", path_);
    // Bytes read before a failure are handed out; the failure shows on the
    // next read.
    const Transfer t = readFully(fd_, data, n);
    // If 1000 of 4096 bytes arrive before an error, the caller gets 1000 while failure() already
    // holds the error.
    if (t.failure) {
        const Failure failed = fail(t.failure->error, "read");
        if (t.bytes == 0) return failed;
    }
    return t.bytes;
}

Result<std::size_t> InputFile::readAt(void* data, std::size_t n, std::int64_t offset) {
    // Neither is a failure of the file: what was remembered stays.
    if (fd_ < 0) return systemFailure(EBADF, "read", path_);
    if (offset < 0) return systemFailure(EINVAL, "read", path_);
    const Transfer t = readFullyAt(fd_, data, n, offset);
    // Unlike read(), bytes transferred before the failure are not reported.
    if (t.failure) return fail(t.failure->error, "read");
    return t.bytes;
}

Result<std::size_t> InputFile::readAtFromAnyThread(void* data, std::size_t n,
                                                   std::int64_t offset) const {
    if (fd_ < 0) return systemFailure(EBADF, "read", path_);
    if (offset < 0) return systemFailure(EINVAL, "read", path_);
    // The offset travels with each call, so threads share no position; writing failure_ here would
    // be a data race.
    const Transfer t = readFullyAt(fd_, data, n, offset);
    if (t.failure) return systemFailure(t.failure->error, "read", path_);
    return t.bytes;
}

std::int64_t InputFile::size() const {
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

void InputFile::adviseSequential() {
#if defined(POSIX_FADV_SEQUENTIAL)
    // A length of 0 covers everything up to the end of the file.
    if (fd_ >= 0) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

}  // namespace gambix::platform
