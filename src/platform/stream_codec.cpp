#include "platform/stream_codec.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace gambix::platform {

namespace {

using Outcome = StreamCodec::Outcome;
using Step = StreamCodec::Step;

// The libraries count their buffers in unsigned int; a step offers them at
// most this much of either buffer.
constexpr std::size_t stepLimit = UINT_MAX;

class GzipCodec final : public StreamCodec {
  public:
    // 15 + 16: the largest window, and the gzip wrapper only (no zlib or
    // raw deflate stream).
    GzipCodec() { ready_ = inflateInit2(&z_, 15 + 16) == Z_OK; }
    ~GzipCodec() override {
        if (ready_) inflateEnd(&z_);
    }
    GzipCodec(const GzipCodec&) = delete;
    GzipCodec& operator=(const GzipCodec&) = delete;

    bool ready() const override { return ready_; }

    Step decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
        z_.next_in = const_cast<Bytef*>(in.data());
        z_.avail_in = static_cast<uInt>(std::min(in.size(), stepLimit));
        z_.next_out = out.data();
        z_.avail_out = static_cast<uInt>(std::min(out.size(), stepLimit));
        const uInt offeredIn = z_.avail_in;
        const uInt offeredOut = z_.avail_out;
        const int result = inflate(&z_, Z_NO_FLUSH);
        Step step{offeredIn - z_.avail_in, offeredOut - z_.avail_out, Outcome::going};
        if (result == Z_STREAM_END) {
            step.outcome = Outcome::streamEnd;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            step.outcome = Outcome::damaged;
        }
        return step;
    }

    bool restart() override { return inflateReset(&z_) == Z_OK; }

  private:
    z_stream z_{};
    bool ready_ = false;
};

class Bzip2Codec final : public StreamCodec {
  public:
    Bzip2Codec() { ready_ = BZ2_bzDecompressInit(&s_, 0, 0) == BZ_OK; }
    ~Bzip2Codec() override {
        if (ready_) BZ2_bzDecompressEnd(&s_);
    }
    Bzip2Codec(const Bzip2Codec&) = delete;
    Bzip2Codec& operator=(const Bzip2Codec&) = delete;

    bool ready() const override { return ready_; }

    Step decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
        s_.next_in = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
        s_.avail_in = static_cast<unsigned>(std::min(in.size(), stepLimit));
        s_.next_out = reinterpret_cast<char*>(out.data());
        s_.avail_out = static_cast<unsigned>(std::min(out.size(), stepLimit));
        const unsigned offeredIn = s_.avail_in;
        const unsigned offeredOut = s_.avail_out;
        const int result = BZ2_bzDecompress(&s_);
        Step step{offeredIn - s_.avail_in, offeredOut - s_.avail_out, Outcome::going};
        if (result == BZ_STREAM_END) {
            step.outcome = Outcome::streamEnd;
        } else if (result != BZ_OK) {
            step.outcome = Outcome::damaged;
        }
        return step;
    }

    // The library has no reset: a stream that ended is ended and begun anew.
    bool restart() override {
        if (ready_) BZ2_bzDecompressEnd(&s_);
        s_ = bz_stream{};
        ready_ = BZ2_bzDecompressInit(&s_, 0, 0) == BZ_OK;
        return ready_;
    }

  private:
    bz_stream s_{};
    bool ready_ = false;
};

class XzCodec final : public StreamCodec {
  public:
    XzCodec() { ready_ = restart(); }
    ~XzCodec() override { lzma_end(&s_); }
    XzCodec(const XzCodec&) = delete;
    XzCodec& operator=(const XzCodec&) = delete;

    bool ready() const override { return ready_; }

    Step decode(std::span<const unsigned char> in, std::span<unsigned char> out,
                bool inputEnds) override {
        s_.next_in = in.data();
        s_.avail_in = in.size();
        s_.next_out = out.data();
        s_.avail_out = out.size();
        const lzma_ret result = lzma_code(&s_, inputEnds ? LZMA_FINISH : LZMA_RUN);
        Step step{in.size() - s_.avail_in, out.size() - s_.avail_out, Outcome::going};
        if (result == LZMA_STREAM_END) {
            step.outcome = Outcome::streamEnd;
        } else if (result != LZMA_OK && result != LZMA_BUF_ERROR) {
            step.outcome = Outcome::damaged;
        }
        return step;
    }

    // One stream at a time (no LZMA_CONCATENATED): what follows a stream,
    // padding or another stream or trailing data, is the stream decoder's
    // to tell. No memory limit, as xz itself sets none.
    bool restart() override { return lzma_stream_decoder(&s_, UINT64_MAX, 0) == LZMA_OK; }

  private:
    lzma_stream s_ = LZMA_STREAM_INIT;
    bool ready_ = false;
};

class ZstdCodec final : public StreamCodec {
  public:
    ZstdCodec() : d_(ZSTD_createDStream()) {}
    ~ZstdCodec() override { ZSTD_freeDStream(d_); }
    ZstdCodec(const ZstdCodec&) = delete;
    ZstdCodec& operator=(const ZstdCodec&) = delete;

    bool ready() const override { return d_ != nullptr; }

    Step decode(std::span<const unsigned char> in, std::span<unsigned char> out, bool) override {
        // zstd's own tool asks for this much at a time and drops what a call
        // that fails had decoded: asking for the same, the bytes before
        // damage are the tool's.
        ZSTD_inBuffer from{in.data(), in.size(), 0};
        ZSTD_outBuffer to{out.data(), std::min(out.size(), ZSTD_DStreamOutSize()), 0};
        const std::size_t result = ZSTD_decompressStream(d_, &to, &from);
        if (ZSTD_isError(result)) return Step{from.pos, 0, Outcome::damaged};
        // 0: a frame (or a skippable frame) ended and all of it is out.
        return Step{from.pos, to.pos, result == 0 ? Outcome::streamEnd : Outcome::going};
    }

    bool restart() override { return !ZSTD_isError(ZSTD_DCtx_reset(d_, ZSTD_reset_session_only)); }

  private:
    ZSTD_DStream* d_;
};

}  // namespace

std::unique_ptr<StreamCodec> makeStreamCodec(Compression format) {
    switch (format) {
        case Compression::gzip:
            return std::make_unique<GzipCodec>();
        case Compression::bzip2:
            return std::make_unique<Bzip2Codec>();
        case Compression::xz:
            return std::make_unique<XzCodec>();
        case Compression::zstd:
            return std::make_unique<ZstdCodec>();
        case Compression::none:
            break;
    }
    return nullptr;
}

}  // namespace gambix::platform
