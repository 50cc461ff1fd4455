// One layer of decompression: the plain bytes of a gzip, bzip2, xz or zstd
// input, through the format's own library, read from the layer below.
//
// The decoder hands out every byte the library decodes, as the format's
// own tool (gzip -dc, bzip2 -dc, xz -dc, zstd -dc) writes it out, before it
// reports the input cut short or damaged (EILSEQ). Streams that follow one
// another (gzip members, bzip2 streams, xz streams with their padding of
// zero bytes in fours, zstd frames and skippable frames) read as one; bytes
// after the last stream that do not begin another stream of the same
// format are damage as well (trailingDataError), told after every byte
// before them.
#pragma once

#include <memory>
#include <vector>

#include "platform/byte_source.h"
#include "platform/compression.h"

namespace gambix::platform {

// A decoder of `format` (not none) reading `prefix` (bytes already taken
// from `input`) and then `input`, which must outlive it. A decoder that
// cannot be set up fails on its first read (ENOMEM).
std::unique_ptr<ByteSource> makeStreamDecoder(Compression format, ByteSource& input,
                                              std::vector<unsigned char> prefix);

}  // namespace gambix::platform
