#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace gambix::platform {

OutputFile::~OutputFile() { close(); }

void OutputFile::fail() {
    if (!failed_) error_ = errno;
    failed_ = true;
}

bool OutputFile::create(const std::string& path) { return open(path, O_TRUNC); }

bool OutputFile::createNew(const std::string& path) { return open(path, O_EXCL); }

bool OutputFile::open(const std::string& path, int flags) {
    close();
    failed_ = false;
    error_ = 0;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    // A file that could not be created is no failed write: failed() stays
    // false, error() tells why.
    if (fd_ < 0) error_ = errno;
    return fd_ >= 0;
}

bool OutputFile::write(const void* data, std::size_t n) {
    if (fd_ < 0) return false;
    if (writeFully(fd_, data, n)) return true;
    fail();
    return false;
}

bool OutputFile::writeAt(const void* data, std::size_t n, std::int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    if (writeFullyAt(fd_, data, n, offset)) return true;
    fail();
    return false;
}

bool OutputFile::close() {
    if (fd_ < 0) return !failed_;
    if (::close(fd_) != 0) fail();
    fd_ = -1;
    return !failed_;
}

}  // namespace gambix::platform
