#include "platform/descriptor_io.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/interrupt_cleanup.h"

namespace gambix::platform {

namespace {

// Calls transferOnce(bytesDoneSoFar) until n bytes are done; a call that
// returns 0 ends the loop (the end of the file, or no progress).
template <class Call>
Transfer transferAll(std::size_t n, Call transferOnce) {
    Transfer t;
    while (t.bytes < n) {
        const ssize_t got = transferOnce(t.bytes);
        if (got < 0) {
            if (errno == EINTR) continue;
            t.failure = systemFailure(errno, "", "");
            break;
        }
        if (got == 0) break;
        t.bytes += static_cast<std::size_t>(got);
    }
    return t;
}

}  // namespace

Transfer readFully(int fd, void* data, std::size_t n) {
    auto* out = static_cast<char*>(data);
    return transferAll(n, [&](std::size_t done) { return ::read(fd, out + done, n - done); });
}

Transfer readFullyAt(int fd, void* data, std::size_t n, std::int64_t offset) {
    auto* out = static_cast<char*>(data);
    return transferAll(n, [&](std::size_t done) {
        return ::pread(fd, out + done, n - done,
                       static_cast<off_t>(offset) + static_cast<off_t>(done));
    });
}

namespace {

Done wroteAll(const Transfer& t, std::size_t n) {
    if (t.failure) return Failure{t.failure->error, "write", "", ""};
    if (t.bytes == n) return {};
    return systemFailure(EIO, "write", "");
}

}  // namespace

Done writeFully(int fd, const void* data, std::size_t n) {
    const auto* in = static_cast<const char*>(data);
    const Transfer t =
        transferAll(n, [&](std::size_t done) { return ::write(fd, in + done, n - done); });
    // The reader of the pipe has gone (SIGPIPE is blocked, so the write
    // fails instead of ending the process): nobody wants the rest.
    if (t.failure && t.failure->error == EPIPE) endRunBySignal(SIGPIPE);
    return wroteAll(t, n);
}

Done writeFullyAt(int fd, const void* data, std::size_t n, std::int64_t offset) {
    const auto* in = static_cast<const char*>(data);
    const Transfer t = transferAll(n, [&](std::size_t done) {
        return ::pwrite(fd, in + done, n - done,
                        static_cast<off_t>(offset) + static_cast<off_t>(done));
    });
    return wroteAll(t, n);
}

Result<Readable> keepReadable(int fd, const std::string& path) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return systemFailure(error, "open", path);
    }
    return Readable{S_ISREG(st.st_mode)};
}

}  // namespace gambix::platform
