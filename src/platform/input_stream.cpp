/*
 * Turns a path into a stream of plain bytes, whatever form the input has. open takes a descriptor,
 * picks the compression from the first bytes and, when there is one, hands the descriptor to a
 * decompressor. read then asks that decompressor, or gives out the bytes open already took from a
 * pipe and goes on with the descriptor. An fd_ of -1 means closed; close brings the object back to
 * that state, so it can be opened again.
 */
#include "platform/input_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/decompressor.h"
#include "platform/descriptor_io.h"

namespace gambix::platform {

InputStream::InputStream() = default;

InputStream::~InputStream() { close(); }

// The source is left with fd_ at -1, so its destructor does not close the descriptor this object
// now owns.
InputStream::InputStream(InputStream&& other) noexcept
    : path_(std::move(other.path_)),
      failure_(std::move(other.failure_)),
      fd_(std::exchange(other.fd_, -1)),
      compression_(other.compression_),
      prefix_(std::move(other.prefix_)),
      prefixTaken_(other.prefixTaken_),
      decompressor_(std::move(other.decompressor_)) {}

InputStream& InputStream::operator=(InputStream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        compression_ = other.compression_;
        prefix_ = std::move(other.prefix_);
        prefixTaken_ = other.prefixTaken_;
        decompressor_ = std::move(other.decompressor_);
        path_ = std::move(other.path_);
        failure_ = std::move(other.failure_);
    }
    return *this;
}

Failure InputStream::fail(int error, const char* operation) {
    failure_ = systemFailure(error, operation, path_);
    return *failure_;
}

Done InputStream::open(const std::string& path) {
    close();
    path_ = path;
    // Standard input is read through a copy of its descriptor, which can be
    // closed like any file's.
    const int fd = path == standardInputPath ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                             : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno, "open");
    const Result<Readable> kept = keepReadable(fd, path);
    if (!kept) {
        failure_ = kept.failure();
        return *failure_;
    }
    const bool regular = kept->regular;
    fd_ = fd;
    prefix_.assign(compressionMagicSize, 0);
    Transfer first;
    if (regular) {
        // A file is looked at without moving its position.
        first = readFullyAt(fd_, prefix_.data(), prefix_.size(), 0);
        compression_ = compressionOf(std::span(prefix_.data(), first.bytes));
        // The position has not moved, so reading will deliver these bytes again; kept here, they
        // would come out twice.
        prefix_.clear();
#if defined(POSIX_FADV_SEQUENTIAL)
        posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    } else {
        first = readFully(fd_, prefix_.data(), prefix_.size());
        // An input shorter than compressionMagicSize would otherwise end in zero bytes that it
        // never held.
        prefix_.resize(first.bytes);
        compression_ = compressionOf(prefix_);
    }
    if (compression_ != Compression::none) {
        decompressor_ =
            std::make_unique<Decompressor>(fd_, compression_, std::exchange(prefix_, {}));
    }
    return {};
}

void InputStream::close() {
    // path_ is kept, so a read after close can still name it in its EBADF failure.
    failure_.reset();
    // The decompressing thread reads the descriptor: it goes first.
    decompressor_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    compression_ = Compression::none;
    prefix_.clear();
    prefixTaken_ = 0;
}

Result<std::size_t> InputStream::read(void* data, std::size_t n) {
    if (fd_ < 0) return systemFailure(EBADF, "read", path_);
    if (decompressor_) {
        Result<std::size_t> got = decompressor_->read(data, n);
        // The decompressor was given a descriptor and no path, so its error is wrapped again here
        // to name path_ and to be remembered.
        if (!got) return fail(got.failure().error, "read");
        return got;
    }
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    if (prefixTaken_ < prefix_.size()) {
        // With 6 prefix bytes and n = 4, the first call copies 4 and asks the descriptor for none;
        // the second copies the other 2 and asks it for 2.
        done = std::min(n, prefix_.size() - prefixTaken_);
        std::memcpy(out, prefix_.data() + prefixTaken_, done);
        prefixTaken_ += done;
    }
    // Bytes read before a failure are handed out; the failure shows on the
    // next read.
    const Transfer t = readFully(fd_, out + done, n - done);
    if (t.failure && done + t.bytes == 0) return fail(t.failure->error, "read");
    return done + t.bytes;
}

}  // namespace gambix::platform
