// Bytes read front to back by the decompressor's layers: the file itself,
// and each stream decoder, which reads the layer below it.
#pragma once

#include <cstddef>

namespace gambix::platform {

class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Reads up to n bytes, at least one unless the bytes have ended or the
    // source has failed: the count, 0 at the end, -1 once it has failed
    // (error() tells why). Bytes that came before a failure are handed out
    // first; the end and the failure stay, every later call says the same.
    virtual std::ptrdiff_t read(unsigned char* data, std::size_t n) = 0;

    // The error number of the failure (the system's, EILSEQ for damaged
    // compressed data, or one of the program's own); 0 before any.
    virtual int error() const = 0;
};

}  // namespace gambix::platform
