/*
 * Writes bytes to a descriptor, straight or through a stream encoder, and keeps the first write or
 * close failure until the next open. Both ways of opening close the former file first and clear
 * what was remembered. write goes through encode when compressWith has set an encoder, and encode
 * passes its output to writeRaw; close ends the stream before it gives up the descriptor.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace gambix::platform {

// A failure of the close is lost with the object: close() first to learn it.
OutputFile::~OutputFile() { (void)close(); }

// A failed write or close: the first one is remembered.
Failure OutputFile::fail(int error, const char* operation) {
    // After a first failure, later ones return that first one and not their own error.
    if (!writeFailed_) failure_ = systemFailure(error, operation, path_);
    writeFailed_ = true;
    return *failure_;
}

Done OutputFile::create(const std::string& path) { return open(path, O_TRUNC); }

// open adds O_CREAT, and the two flags together make the system refuse a name that exists, even a
// symbolic link.
Done OutputFile::createNew(const std::string& path) { return open(path, O_EXCL); }

Done OutputFile::openStandardOutput() {
    (void)close();
    path_.assign(1, '-');  // (a string literal trips a false -Wrestrict of g++ 12)
    writeFailed_ = false;
    failure_.reset();
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        failure_ = systemFailure(errno, "create", "standard output");
        return *failure_;
    }
    return {};
}

Done OutputFile::open(const std::string& path, int flags) {
    (void)close();
    path_ = path;
    writeFailed_ = false;
    failure_.reset();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    // A file that could not be created is no failed write: failed() stays
    // false, failure() tells why.
    if (fd_ < 0) {
        failure_ = systemFailure(errno, "create", path);
        return *failure_;
    }
    return {};
}

void OutputFile::reserve(std::int64_t offset, std::int64_t length) {
    if (fd_ < 0 || offset < 0 || length <= 0) return;
    (void)::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                      static_cast<off_t>(length));
}

Done OutputFile::write(const void* data, std::size_t n) {
    if (encoder_) return encode(data, n, false);
    return writeRaw(data, n);
}

Done OutputFile::writeRaw(const void* data, std::size_t n) {
    if (fd_ < 0) return systemFailure(EBADF, "write", path_);
    Done written = writeFully(fd_, data, n);
    if (!written) return fail(written.failure().error, "write");
    return written;
}

// Call this after opening: without a descriptor it sets nothing up, and opening drops the encoder
// through close.
void OutputFile::compressWith(Compression format) {
    encoder_.reset();
    if (format == Compression::none || fd_ < 0) return;
    encoder_ = makeStreamEncoder(format);
    if (!encoder_) {
        fail(ENOMEM, "write");
        return;
    }
    encoded_.resize(std::size_t{1} << 18);
}

Done OutputFile::encode(const void* data, std::size_t n, bool finish) {
    if (fd_ < 0) return systemFailure(EBADF, "write", path_);
    std::span<const unsigned char> in(static_cast<const unsigned char*>(data), n);
    for (;;) {
        const StreamEncoder::Step step = encoder_->encode(in, encoded_, finish);
        if (step.failed) return fail(ENOMEM, "write");
        in = in.subspan(step.consumed);
        if (step.produced > 0) {
            if (Done written = writeRaw(encoded_.data(), step.produced); !written) return written;
        }
        // Without finish, the input must be used up and the buffer not filled: 262144 bytes
        // produced fill it, so the encoder may hold more and is asked again, while 1000 bytes end
        // the loop. With finish, only the encoder's own word that the stream has ended counts.
        if (finish ? step.ended : in.empty() && step.produced < encoded_.size()) return {};
    }
}

Done OutputFile::writeAt(const void* data, std::size_t n, std::int64_t offset) {
    // A closed file or a negative offset is reported to the caller but not remembered, so failed()
    // stays as it was.
    if (fd_ < 0) return systemFailure(EBADF, "write", path_);
    if (offset < 0) return systemFailure(EINVAL, "write", path_);
    Done written = writeFullyAt(fd_, data, n, offset);
    if (!written) return fail(written.failure().error, "write");
    return written;
}

Done OutputFile::writeAtFromAnyThread(const void* data, std::size_t n, std::int64_t offset) const {
    if (fd_ < 0) return systemFailure(EBADF, "write", path_);
    if (offset < 0) return systemFailure(EINVAL, "write", path_);
    Done written = writeFullyAt(fd_, data, n, offset);
    if (!written) return systemFailure(written.failure().error, "write", path_);
    return written;
}

Done OutputFile::close() {
    // After a failed write the stream already lacks bytes, so no ending is written. The result can
    // be dropped because encode records its failures, and writeFailed_ is looked at below.
    if (encoder_ && fd_ >= 0 && !writeFailed_) (void)encode(nullptr, 0, true);
    encoder_.reset();
    if (fd_ >= 0 && ::close(fd_) != 0) fail(errno, "close");
    fd_ = -1;
    // writeFailed_ outlasts the close, so a second close returns the same failure again. After a
    // failed open it is false, and close reports success.
    if (writeFailed_) return *failure_;
    return {};
}

}  // namespace gambix::platform
