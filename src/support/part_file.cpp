/*
 * Turns named records into length-prefixed bytes and back. The writer is used in the order open,
 * add or addFile, finish; it gathers small records in a buffer and leaves write failures to be
 * picked up when finish closes the file. The reader keeps the bytes not yet consumed in pending_
 * from at_ onward, and fill tops them up before a field is decoded. The encoder and decoder share
 * the same little-endian helpers for the fields inside a value.
 */
#include "support/part_file.h"

#include <cstring>
#include <vector>

#include "base/base.h"

namespace gambix {

namespace {

constexpr std::string_view partMagic = "gambix part 1\n";
constexpr std::size_t flushAt = std::size_t{1} << 20;
constexpr std::size_t largestRecord = std::size_t{1} << 22;

// The lowest byte goes first: 258 in 4 bytes becomes 02 01 00 00.
void putLittleEndian(std::string& out, std::uint64_t n, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

std::uint64_t getLittleEndian(const char* p, int bytes) {
    std::uint64_t n = 0;
    // Going through unsigned char matters where char is signed: a byte FF would otherwise widen to
    // all ones and spoil the higher bytes.
    for (int i = 0; i < bytes; ++i)
        n |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return n;
}

}  // namespace

PartWriter::~PartWriter() {
    // finish forgets the temporary path whether it succeeds or not, so a path still registered
    // here belongs to a part that was opened and never finished.
    if (!temporary_.registered()) return;
    (void)file_.close();
    (void)platform::removeFile(temporary_.path());
    temporary_.forget();
}

platform::Done PartWriter::open(const std::string& path) {
    path_ = path;
    const std::string name = path + "." + std::to_string(platform::processId()) + ".tmp";
    temporary_ = platform::TemporaryPath::create(name, [&] { return file_.create(name).ok(); });
    if (!temporary_.registered()) return *file_.failure();
    buffer_.assign(partMagic);
    return {};
}

void PartWriter::flush() {
    if (buffer_.empty()) return;
    (void)file_.write(buffer_.data(), buffer_.size());  // remembered by the file
    buffer_.clear();
}

void PartWriter::add(std::string_view name, std::string_view value) {
    putLittleEndian(buffer_, name.size(), 4);
    buffer_.append(name);
    putLittleEndian(buffer_, value.size(), 8);
    // The buffer already ends with this value's header, so it has to be flushed before the value
    // is written past it; a large value is thus never copied into the buffer.
    if (value.size() >= flushAt) {
        flush();
        (void)file_.write(value.data(), value.size());
        return;
    }
    buffer_.append(value);
    if (buffer_.size() >= flushAt) flush();
}

platform::Done PartWriter::addFile(std::string_view name, const std::string& path) {
    platform::InputFile in;
    if (platform::Done opened = in.open(path); !opened) return opened;
    // A file of 10 MiB becomes records of 4, 4 and 2 MiB when the reads fill the block; an empty
    // file adds no record.
    std::vector<char> block(largestRecord);
    for (;;) {
        const platform::Result<std::size_t> got = in.read(block.data(), block.size());
        if (!got) return got.failure();
        if (*got == 0) return {};
        add(name, std::string_view(block.data(), *got));
    }
}

platform::Done PartWriter::finish() {
    flush();
    platform::Done done = file_.close();
    // Only a file that closed without failure is renamed, so an incomplete one never takes the
    // part's name.
    if (done) done = platform::renameFile(temporary_.path(), path_);
    if (!done) {
        (void)platform::removeFile(temporary_.path());
    }
    temporary_.forget();
    return done;
}

platform::Done PartReader::open(const std::string& path) {
    path_ = path;
    return file_.open(path);
}

// True means at least n bytes lie at at_. Consumed bytes are dropped first, which moves at_ to 0,
// so offsets into pending_ must be taken again after a call. False covers both the end of the file
// and a failed read.
bool PartReader::fill(std::size_t n) {
    if (pending_.size() - at_ >= n) return true;
    pending_.erase(0, at_);
    at_ = 0;
    std::vector<char> block(std::max<std::size_t>(n, std::size_t{1} << 16));
    while (pending_.size() < n) {
        const platform::Result<std::size_t> got = file_.read(block.data(), block.size());
        if (!got || *got == 0) return false;
        pending_.append(block.data(), *got);
    }
    return true;
}

bool PartReader::next(std::string& name, std::string& value) {
    if (broken_) return false;
    if (!started_) {
        started_ = true;
        if (!fill(partMagic.size()) || pending_.compare(0, partMagic.size(), partMagic) != 0) {
            broken_ = true;
            return false;
        }
        at_ += partMagic.size();
    }
    // Asking for a single byte tells a clean end from a cut record: once one byte is there, any
    // later shortage means broken.
    if (!fill(1)) {
        // The end of the file between two records; a read failure is a
        // broken part all the same.
        broken_ = file_.failure().has_value();
        return false;
    }
    if (!fill(4)) return broken_ = true, false;
    const std::uint64_t nameSize = getLittleEndian(pending_.data() + at_, 4);
    // The limit keeps a damaged length from asking for up to 4 GiB; names must therefore fit in
    // 256 bytes.
    if (nameSize > 256 || !fill(4 + nameSize + 8)) return broken_ = true, false;
    name.assign(pending_, at_ + 4, nameSize);
    const std::uint64_t valueSize = getLittleEndian(pending_.data() + at_ + 4 + nameSize, 8);
    at_ += 4 + nameSize + 8;
    if (valueSize > (std::uint64_t{1} << 40)) return broken_ = true, false;
    if (!fill(valueSize)) return broken_ = true, false;
    value.assign(pending_, at_, valueSize);
    at_ += valueSize;
    return true;
}

PartEncoder& PartEncoder::number(std::int64_t n) {
    // Negative numbers travel as two's complement: -1 is written as eight FF bytes and read back
    // as -1.
    putLittleEndian(bytes_, static_cast<std::uint64_t>(n), 8);
    return *this;
}

PartEncoder& PartEncoder::text(std::string_view text) {
    putLittleEndian(bytes_, text.size(), 8);
    bytes_.append(text);
    return *this;
}

std::int64_t PartDecoder::number() {
    if (broken_ || bytes_.size() - at_ < 8) {
        broken_ = true;
        return 0;
    }
    const auto n = static_cast<std::int64_t>(getLittleEndian(bytes_.data() + at_, 8));
    at_ += 8;
    return n;
}

std::string PartDecoder::text() {
    const auto size = static_cast<std::uint64_t>(number());
    // A negative length turns into a huge unsigned one and fails here too. Comparing with the
    // bytes left, not adding size to at_, avoids overflow.
    if (broken_ || bytes_.size() - at_ < size) {
        broken_ = true;
        return {};
    }
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    return text;
}

}  // namespace gambix
