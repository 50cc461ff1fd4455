// The four compression libraries behind one small interface: decode one
// stream of the format from a buffer into a buffer, and begin again for the
// stream that follows. What lies between streams, and where the input comes
// from, is the stream decoder's (stream_decoder.h).
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/compression.h"

namespace gambix::platform {

class StreamCodec {
  public:
    enum class Outcome {
        going,      // the stream goes on (no progress: it needs more input)
        streamEnd,  // the stream ended whole with the bytes consumed
        damaged,    // the library found the stream damaged
    };
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        Outcome outcome = Outcome::going;
    };

    virtual ~StreamCodec() = default;

    // False when the library could not be set up (memory).
    virtual bool ready() const = 0;

    // Decodes from `in` into `out`, as far as either goes. `inputEnds`
    // says that no input follows `in`. Every byte produced is good to hand
    // out, also on a step that finds the stream damaged.
    virtual Step decode(std::span<const unsigned char> in, std::span<unsigned char> out,
                        bool inputEnds) = 0;

    // Makes ready for a new stream after the end of one; false when the
    // library could not be set up again.
    virtual bool restart() = 0;
};

// The codec of a format (not none).
std::unique_ptr<StreamCodec> makeStreamCodec(Compression format);

}  // namespace gambix::platform
