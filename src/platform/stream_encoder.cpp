/*
 * Compresses bytes through zlib, bzip2, liblzma or zstd, each wrapped in a class that turns the
 * library's own calls and result codes into the same Step. makeStreamEncoder picks the class, and
 * compressionForName picks the format from a path's ending. The library state lives in the encoder
 * from one encode call to the next, so a caller moves on by the consumed and produced counts and,
 * once it passes finish, repeats the call until ended is set.
 */
#include "platform/stream_encoder.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace gambix::platform {

namespace {

using Step = StreamEncoder::Step;

// The libraries count their buffers in unsigned int.
constexpr std::size_t stepLimit = UINT_MAX;

class GzipEncoder final : public StreamEncoder {
  public:
    // 15 + 16: the largest window with the gzip wrapper, which gzip -d reads.
    GzipEncoder() {
        // Level 6 and memory level 8 are zlib's usual defaults; 15 + 16 = 31 is the window
        // argument.
        ready_ = deflateInit2(&z_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipEncoder() override {
        if (ready_) deflateEnd(&z_);
    }
    // zlib's internal state points back at the z_stream it was set up with, so a copied object
    // could not be used.
    GzipEncoder(const GzipEncoder&) = delete;
    GzipEncoder& operator=(const GzipEncoder&) = delete;
    bool ready() const override { return ready_; }

    Step encode(std::span<const unsigned char> in, std::span<unsigned char> out,
                bool finish) override {
        z_.next_in = const_cast<Bytef*>(in.data());
        z_.avail_in = static_cast<uInt>(std::min(in.size(), stepLimit));
        z_.next_out = out.data();
        z_.avail_out = static_cast<uInt>(std::min(out.size(), stepLimit));
        const uInt offeredIn = z_.avail_in;
        const uInt offeredOut = z_.avail_out;
        const int result = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
        // zlib lowers avail_in and avail_out as it works, so offered minus left is the amount
        // used: 1000 offered with 200 left gives 800 consumed.
        Step step{offeredIn - z_.avail_in, offeredOut - z_.avail_out};
        step.ended = result == Z_STREAM_END;
        // Z_BUF_ERROR only means that no progress was possible with these buffers; the stream
        // stays usable and the next call can go on.
        step.failed = result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR;
        return step;
    }

  private:
    z_stream z_{};
    bool ready_ = false;
};

class Bzip2Encoder final : public StreamEncoder {
  public:
    // Block size 9 is bzip2's largest (900k); the zeros mean no log output and the default work
    // factor.
    Bzip2Encoder() { ready_ = BZ2_bzCompressInit(&s_, 9, 0, 0) == BZ_OK; }
    ~Bzip2Encoder() override {
        if (ready_) BZ2_bzCompressEnd(&s_);
    }
    Bzip2Encoder(const Bzip2Encoder&) = delete;
    Bzip2Encoder& operator=(const Bzip2Encoder&) = delete;
    bool ready() const override { return ready_; }

    Step encode(std::span<const unsigned char> in, std::span<unsigned char> out,
                bool finish) override {
        s_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
        s_.avail_in = static_cast<unsigned>(std::min(in.size(), stepLimit));
        s_.next_out = reinterpret_cast<char*>(out.data());
        s_.avail_out = static_cast<unsigned>(std::min(out.size(), stepLimit));
        const unsigned offeredIn = s_.avail_in;
        const unsigned offeredOut = s_.avail_out;
        const int result = BZ2_bzCompress(&s_, finish ? BZ_FINISH : BZ_RUN);
        Step step{offeredIn - s_.avail_in, offeredOut - s_.avail_out};
        step.ended = result == BZ_STREAM_END;
        // bzip2 reports errors as negative codes; BZ_RUN_OK, BZ_FINISH_OK and BZ_STREAM_END are
        // all positive.
        step.failed = result < 0;
        return step;
    }

  private:
    bz_stream s_{};
    bool ready_ = false;
};

class XzEncoder final : public StreamEncoder {
  public:
    XzEncoder() { ready_ = lzma_easy_encoder(&s_, 6, LZMA_CHECK_CRC64) == LZMA_OK; }
    // No check of ready_ is needed: lzma_end accepts a stream that holds only LZMA_STREAM_INIT.
    ~XzEncoder() override { lzma_end(&s_); }
    XzEncoder(const XzEncoder&) = delete;
    XzEncoder& operator=(const XzEncoder&) = delete;
    bool ready() const override { return ready_; }

    Step encode(std::span<const unsigned char> in, std::span<unsigned char> out,
                bool finish) override {
        s_.next_in = in.data();
        // liblzma counts in size_t, so the buffers are passed whole, without the stepLimit cut.
        s_.avail_in = in.size();
        s_.next_out = out.data();
        s_.avail_out = out.size();
        const lzma_ret result = lzma_code(&s_, finish ? LZMA_FINISH : LZMA_RUN);
        Step step{in.size() - s_.avail_in, out.size() - s_.avail_out};
        step.ended = result == LZMA_STREAM_END;
        step.failed = result != LZMA_OK && result != LZMA_STREAM_END && result != LZMA_BUF_ERROR;
        return step;
    }

  private:
    lzma_stream s_ = LZMA_STREAM_INIT;
    bool ready_ = false;
};

class ZstdEncoder final : public StreamEncoder {
  public:
    ZstdEncoder() : s_(ZSTD_createCCtx()) {
        // A null context is tested first, because setting a parameter needs a real one.
        ready_ =
            s_ != nullptr && !ZSTD_isError(ZSTD_CCtx_setParameter(s_, ZSTD_c_compressionLevel, 3));
    }
    ~ZstdEncoder() override { ZSTD_freeCCtx(s_); }
    ZstdEncoder(const ZstdEncoder&) = delete;
    ZstdEncoder& operator=(const ZstdEncoder&) = delete;
    bool ready() const override { return ready_; }

    Step encode(std::span<const unsigned char> in, std::span<unsigned char> out,
                bool finish) override {
        ZSTD_inBuffer input{in.data(), in.size(), 0};
        ZSTD_outBuffer output{out.data(), out.size(), 0};
        // With ZSTD_e_end the result is a lower bound on the bytes still held inside the library,
        // or an error code.
        const std::size_t left =
            ZSTD_compressStream2(s_, &output, &input, finish ? ZSTD_e_end : ZSTD_e_continue);
        Step step{input.pos, output.pos};
        step.failed = ZSTD_isError(left) != 0;
        // Zero means a complete frame only when finishing; under ZSTD_e_continue it just says
        // nothing is waiting to be flushed. If the last bytes do not fit into out, left stays
        // above zero and the caller must call again with finish.
        step.ended = finish && !step.failed && left == 0;
        return step;
    }

  private:
    ZSTD_CCtx* s_;
    bool ready_ = false;
};

// Compares the tail of the path with the ending, ignoring case in the path only, so the ending
// must be given in lower case. For "A.PGN.GZ" and ".gz" the comparison starts at index 8 - 3 = 5.
bool endsWith(const std::string& path, std::string_view ending) {
    if (path.size() < ending.size()) return false;
    for (std::size_t k = 0; k < ending.size(); ++k) {
        // tolower is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the unsigned char.
        const unsigned char c = static_cast<unsigned char>(path[path.size() - ending.size() + k]);
        if (std::tolower(c) != ending[k]) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<StreamEncoder> makeStreamEncoder(Compression format) {
    std::unique_ptr<StreamEncoder> encoder;
    switch (format) {
        case Compression::gzip:
            encoder = std::make_unique<GzipEncoder>();
            break;
        case Compression::bzip2:
            encoder = std::make_unique<Bzip2Encoder>();
            break;
        case Compression::xz:
            encoder = std::make_unique<XzEncoder>();
            break;
        case Compression::zstd:
            encoder = std::make_unique<ZstdEncoder>();
            break;
        case Compression::none:
            break;
    }
    // An encoder whose library setup failed is dropped here, so callers get null both for that and
    // for Compression::none.
    if (encoder && !encoder->ready()) encoder.reset();
    return encoder;
}

// Looks at the last ending alone: "games.gz.pgn" gives none, while a path that is just ".gz" gives
// gzip.
Compression compressionForName(const std::string& path) {
    if (endsWith(path, ".gz")) return Compression::gzip;
    if (endsWith(path, ".bz2")) return Compression::bzip2;
    if (endsWith(path, ".xz")) return Compression::xz;
    if (endsWith(path, ".zst")) return Compression::zstd;
    return Compression::none;
}

}  // namespace gambix::platform
