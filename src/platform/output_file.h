// A file created for writing raw bytes, which remembers whether any write
// or the close failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/stream_encoder.h"

namespace gambix::platform {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file, or empties it when it exists.
    Done create(const std::string& path);
    // Creates a file that does not exist yet, never opening one that does
    // (EEXIST then, which nameTaken tells).
    Done createNew(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    // Writes to standard output (a copy of its descriptor, so that closing
    // this leaves standard output open); its path is "-".
    Done openStandardOutput();

    // Writes all n bytes; the failure (also remembered) when they could not
    // all be written.
    Done write(const void* data, std::size_t n);

    // Asks the file system to set aside room for the bytes [offset, offset
    // + length) of the file before they are written, without changing its
    // size: a file whose room is taken at once is not written out to disk
    // in a hurry when it is renamed over another (ext4 does that with room
    // it has only promised). A hint: a file system that cannot do it is no
    // failure.
    void reserve(std::int64_t offset, std::int64_t length);

    // Writes all n bytes at an offset without moving the position (for
    // rewriting a header); the failure (also remembered) otherwise.
    Done writeAt(const void* data, std::size_t n, std::int64_t offset);
    // The same, safe from several threads at once (each at bytes of its
    // own) and with nothing remembered: the caller keeps the failure.
    Done writeAtFromAnyThread(const void* data, std::size_t n, std::int64_t offset) const;

    // True when a write or the close has failed (a create that failed is
    // no failed write).
    bool failed() const { return writeFailed_; }
    // The first failure (creating, writing or closing), naming the path
    // created; nothing when nothing failed.
    const std::optional<Failure>& failure() const { return failure_; }

    // From now on the bytes written are compressed into one stream of the
    // format (none: as they are); the stream is ended by close. A library
    // that cannot be set up is a failed write. Not with writeAt.
    void compressWith(Compression format);

    // Ends the compressed stream, if any, and closes the file; the first
    // failure when this or any earlier write failed.
    Done close();

  private:
    Done open(const std::string& path, int flags);
    Failure fail(int error, const char* operation);
    Done writeRaw(const void* data, std::size_t n);
    // Compresses and writes; with finish, ends the stream.
    Done encode(const void* data, std::size_t n, bool finish);

    int fd_ = -1;
    std::string path_;
    bool writeFailed_ = false;
    std::optional<Failure> failure_;
    std::unique_ptr<StreamEncoder> encoder_;
    std::vector<unsigned char> encoded_;
};

}  // namespace gambix::platform
