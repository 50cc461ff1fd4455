// The four compression libraries on the way out: bytes compressed into one
// stream of a format, for outputs whose names ask for it (games.pgn.gz).
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "platform/compression.h"

namespace gambix::platform {

class StreamEncoder {
  public:
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        bool ended = false;   // finishing: the stream is complete
        bool failed = false;  // the library refused (memory)
    };

    virtual ~StreamEncoder() = default;
    // False when the library could not be set up (memory).
    virtual bool ready() const = 0;
    // Compresses from `in` into `out`, as far as either goes; with finish,
    // no input follows and the stream is ended once everything is out.
    virtual Step encode(std::span<const unsigned char> in, std::span<unsigned char> out,
                        bool finish) = 0;
};

// An encoder of the format (not none); nothing when it cannot be set up.
std::unique_ptr<StreamEncoder> makeStreamEncoder(Compression format);

// The compression an output's name asks for by its ending: .gz, .bz2, .xz
// or .zst, in any case; none for any other name.
Compression compressionForName(const std::string& path);

}  // namespace gambix::platform
