// A database read front to back: a file or standard input, plain or
// compressed (gzip, bzip2, xz or zstd, told by the first bytes), handed out
// as the plain bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compression.h"
#include "platform/failure.h"

namespace gambix::platform {

class Decompressor;

// The path that stands for standard input.
inline constexpr const char* standardInputPath = "-";

class InputStream {
  public:
    InputStream();
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;
    InputStream(InputStream&& other) noexcept;
    InputStream& operator=(InputStream&& other) noexcept;

    // Opens a file, or standard input for "-". A failure when the path
    // cannot be opened or names a directory.
    Done open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // How the input was compressed (none for plain text).
    Compression compression() const { return compression_; }

    // Reads up to n plain bytes; fewer only at the end of the input or
    // before a failure; 0 at the end, the failure of a read or of damaged
    // compressed data (after the bytes before it).
    Result<std::size_t> read(void* data, std::size_t n);

    // The failure of the open or of a read, naming the path opened (its
    // error EILSEQ for damaged or cut-short compressed data,
    // trailingDataError for bytes after it that are none); nothing when
    // nothing failed.
    const std::optional<Failure>& failure() const { return failure_; }

  private:
    Failure fail(int error, const char* operation);

    std::string path_;
    std::optional<Failure> failure_;
    int fd_ = -1;
    Compression compression_ = Compression::none;
    // Bytes read to learn the compression of a pipe, which cannot be read
    // again: they come first.
    std::vector<unsigned char> prefix_;
    std::size_t prefixTaken_ = 0;
    std::unique_ptr<Decompressor> decompressor_;
};

}  // namespace gambix::platform
