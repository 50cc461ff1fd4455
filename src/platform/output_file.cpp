#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gambix::platform {

OutputFile::~OutputFile() { close(); }

bool OutputFile::create(const std::string& path) {
    close();
    failed_ = false;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

bool OutputFile::write(const void* data, std::size_t n) {
    if (fd_ < 0) return false;
    const auto* in = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = ::write(fd_, in, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        in += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool OutputFile::writeAt(const void* data, std::size_t n, std::int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    const auto* in = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t put = ::pwrite(fd_, in, n, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        in += put;
        offset += put;
        n -= static_cast<std::size_t>(put);
    }
    return true;
}

bool OutputFile::close() {
    if (fd_ < 0) return !failed_;
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

}  // namespace gambix::platform
