// Bytes read front to back by the decompressor's layers: the file itself,
// and each stream decoder, which reads the layer below it.
#pragma once

#include <cstddef>

#include "platform/failure.h"

namespace gambix::platform {

class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Reads up to n bytes, at least one unless the bytes have ended or the
    // source has failed: the count, 0 at the end, the failure once it has
    // failed (its error number the system's, EILSEQ for damaged compressed
    // data, or one of the program's own; no path). Bytes that came before
    // a failure are handed out first; the end and the failure stay, every
    // later call says the same.
    virtual Result<std::size_t> read(unsigned char* data, std::size_t n) = 0;
};

}  // namespace gambix::platform
