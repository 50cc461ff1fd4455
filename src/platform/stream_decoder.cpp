#include "platform/stream_decoder.h"

#include <cerrno>
#include <cstring>

#include "platform/standard_error.h"
#include "platform/stream_codec.h"

namespace gambix::platform {

namespace {

// Input is read from the layer below in pieces of this size.
constexpr std::size_t inputSize = 1 << 17;

class StreamDecoder final : public ByteSource {
  public:
    StreamDecoder(Compression format, ByteSource& input, std::vector<unsigned char> prefix)
        : format_(format), input_(input), codec_(makeStreamCodec(format)), buffer_(inputSize) {
        if (prefix.size() > buffer_.size()) buffer_.resize(prefix.size());
        std::memcpy(buffer_.data(), prefix.data(), prefix.size());
        end_ = prefix.size();
        if (!codec_ || !codec_->ready()) fail(ENOMEM);
    }

    Result<std::size_t> read(unsigned char* data, std::size_t n) override;

  private:
    enum class State { inStream, betweenStreams, finished, failed };

    void fail(int error) { fail(systemFailure(error, "decompress", "")); }
    void fail(Failure failure) {
        state_ = State::failed;
        failure_ = std::move(failure);
    }
    // Reads from below until at least `want` bytes wait (or the input has
    // ended); false when the read failed, and then this decoder has too.
    bool fill(std::size_t want);
    void decodeInto(unsigned char* data, std::size_t n, std::size_t& done);
    void beginNextStream();

    Compression format_;
    ByteSource& input_;
    std::unique_ptr<StreamCodec> codec_;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;  // the bytes waiting are buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool inputEnded_ = false;
    State state_ = State::inStream;
    std::optional<Failure> failure_;
};

bool StreamDecoder::fill(std::size_t want) {
    while (end_ - begin_ < want && !inputEnded_) {
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        Result<std::size_t> got = input_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (!got) {
            fail(got.failure());
            return false;
        }
        if (*got == 0) inputEnded_ = true;
        end_ += *got;
    }
    return true;
}

void StreamDecoder::decodeInto(unsigned char* data, std::size_t n, std::size_t& done) {
    if (begin_ == end_ && !fill(1)) return;
    const StreamCodec::Step step =
        codec_->decode(std::span<const unsigned char>(buffer_.data() + begin_, end_ - begin_),
                       std::span<unsigned char>(data + done, n - done), inputEnded_);
    begin_ += step.consumed;
    done += step.produced;
    switch (step.outcome) {
        case StreamCodec::Outcome::going:
            break;
        case StreamCodec::Outcome::streamEnd:
            state_ = State::betweenStreams;
            return;
        case StreamCodec::Outcome::damaged:
            fail(EILSEQ);
            return;
    }
    if (step.consumed > 0 || step.produced > 0) return;
    // No progress with room to write: the codec needs input that is not
    // there. When none follows, the stream was cut short; a codec that
    // cannot go on with a full buffer of input is given no more.
    if (inputEnded_ || end_ - begin_ == buffer_.size()) {
        fail(EILSEQ);
    } else {
        fill(end_ - begin_ + 1);
    }
}

// After a stream: the end of the input, another stream of the format, or
// trailing data. xz alone allows padding between and after its streams:
// zero bytes, a multiple of four of them.
void StreamDecoder::beginNextStream() {
    std::size_t zeros = 0;
    if (format_ == Compression::xz) {
        while (fill(1) && begin_ < end_ && buffer_[begin_] == 0) {
            ++begin_;
            ++zeros;
        }
        if (state_ == State::failed) return;
    }
    if (!fill(compressionMagicSize)) return;
    if (begin_ == end_ && zeros % 4 == 0) {
        state_ = State::finished;
        return;
    }
    const std::size_t seen = std::min(end_ - begin_, compressionMagicSize);
    if (zeros % 4 != 0 ||
        compressionOf(std::span<const unsigned char>(buffer_.data() + begin_, seen)) != format_) {
        fail(trailingDataError);
        return;
    }
    if (!codec_->restart()) {
        fail(ENOMEM);
        return;
    }
    state_ = State::inStream;
}

Result<std::size_t> StreamDecoder::read(unsigned char* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        if (state_ == State::inStream) {
            decodeInto(data, n, done);
        } else if (state_ == State::betweenStreams) {
            beginNextStream();
        } else {
            break;
        }
    }
    if (done > 0) return done;
    if (state_ == State::failed) return *failure_;
    return std::size_t{0};
}

}  // namespace

std::unique_ptr<ByteSource> makeStreamDecoder(Compression format, ByteSource& input,
                                              std::vector<unsigned char> prefix) {
    return std::make_unique<StreamDecoder>(format, input, std::move(prefix));
}

}  // namespace gambix::platform
