#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/descriptor_io.h"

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
    if (writeFully(fd_, data, n)) return true;
    failed_ = true;
    return false;
}

bool OutputFile::writeAt(const void* data, std::size_t n, std::int64_t offset) {
    if (fd_ < 0 || offset < 0) return false;
    if (writeFullyAt(fd_, data, n, offset)) return true;
    failed_ = true;
    return false;
}

bool OutputFile::close() {
    if (fd_ < 0) return !failed_;
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    return !failed_;
}

}  // namespace gambix::platform
