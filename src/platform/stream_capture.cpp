/*
 * Points descriptors 1 and 2 at two files and later back again. start() opens both files before it
 * touches the streams, keeps duplicates of the old streams, then redirects. stop() restores from
 * those duplicates, and both the destructor and a failed start() rely on it.
 */
#include "platform/stream_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace gambix::platform {

namespace {

int openCapture(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

StreamCapture::~StreamCapture() { stop(); }

Done StreamCapture::start(const std::string& outputPath, const std::string& errorPath) {
    int out = openCapture(outputPath);
    if (out < 0) return systemFailure(errno, "open", outputPath);
    int err = openCapture(errorPath);
    if (err < 0) {
        const int error = errno;
        closeQuietly(out);
        return systemFailure(error, "open", errorPath);
    }
    // Duplicates are numbered 3 or higher, so they cannot take the place of a standard descriptor.
    savedOutput_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    savedError_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedOutput_ < 0 || savedError_ < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0) {
        // Saved before stop(), whose dup2 and close calls may overwrite errno.
        const int error = errno;
        stop();
        closeQuietly(out);
        closeQuietly(err);
        return systemFailure(error, "dup2", outputPath);
    }
    closeQuietly(out);
    closeQuietly(err);
    return {};
}

void StreamCapture::stop() {
    if (savedOutput_ >= 0) ::dup2(savedOutput_, STDOUT_FILENO);
    if (savedError_ >= 0) ::dup2(savedError_, STDERR_FILENO);
    closeQuietly(savedOutput_);
    closeQuietly(savedError_);
}

}  // namespace gambix::platform
