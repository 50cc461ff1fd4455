// A compressed database on arbitrary bytes, read to its end as the commands
// read it: in pieces of two sizes, which must give the same bytes and end
// the same way (0, or a failure with a reason); and, when the input read
// whole as a compressed stream, the same input with a byte after it, which
// must give the same bytes and then fail on the trailing data.
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"

using namespace gambix;

namespace {

// Small inputs may expand a lot: the readings stop comparing past this.
constexpr std::size_t outputLimit = 8 << 20;

struct Reading {
    std::string bytes;
    std::ptrdiff_t last = 0;
    int error = 0;
    platform::Compression compression = platform::Compression::none;
    bool limited = false;
};

Reading readAll(const std::string& path, std::size_t piece) {
    Reading r;
    platform::InputStream in;
    if (!in.open(path).ok()) fuzzing::fail("the input file cannot be opened");
    r.compression = in.compression();
    std::vector<char> buffer(piece);
    while (r.bytes.size() < outputLimit) {
        const platform::Result<std::size_t> got = in.read(buffer.data(), buffer.size());
        r.last = got ? static_cast<std::ptrdiff_t>(*got) : -1;
        if (r.last <= 0) break;
        r.bytes.append(buffer.data(), static_cast<std::size_t>(r.last));
    }
    r.limited = r.last > 0;
    r.bytes.resize(std::min(r.bytes.size(), outputLimit));
    r.error = in.failure() ? in.failure()->error : 0;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::QuietConsole quiet;
    const auto bytes = fuzzing::asChars(data, size);
    const std::string path = fuzzing::scratchFile("games.pgn.z");
    fuzzing::writeBytes(path, bytes);

    const Reading large = readAll(path, 1 << 16);
    const Reading small = readAll(path, 4099);
    if (large.last < 0 && large.error == 0) fuzzing::fail("a failure without a reason");
    if (large.last == 0 && large.error != 0) fuzzing::fail("a reason without a failure");
    if (large.limited || small.limited) {
        if (large.bytes != small.bytes) fuzzing::fail("the piece size changed the bytes");
        return 0;
    }
    if (large.bytes != small.bytes || large.last != small.last || large.error != small.error)
        fuzzing::fail("the piece size changed the reading");
    if (large.compression == platform::Compression::none || large.last != 0) return 0;

    std::string longer(bytes.begin(), bytes.end());
    longer += 'x';
    fuzzing::writeBytes(path, longer);
    const Reading extended = readAll(path, 1 << 16);
    if (extended.bytes != large.bytes) fuzzing::fail("a byte after the stream changed its bytes");
    if (extended.error != platform::trailingDataError)
        fuzzing::fail("a byte after the stream is not trailing data");
    return 0;
}
