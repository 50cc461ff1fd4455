// A compact stand-in for the three fields of REDUCE's pre-test (Date,
// White, Black), which tells most pairs that fail it apart in a few word
// operations, without reading the names byte by byte.
//
// A name that contains another holds each of its bytes and each pair of
// neighbouring bytes, so the other's features (those bytes and pairs,
// hashed into 64 bits each) are a subset of its own, and it is no shorter.
// Where neither name of a pair can contain the other by that measure, and
// the dates are known and differ, the pair fails; otherwise it may pass,
// and the whole test decides. The key never turns away a pair that passes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/index.h"

namespace gambix {

struct PretestName {
    std::uint64_t bytes = 0;
    std::uint64_t pairs = 0;
    std::uint32_t length = 0;

    static PretestName of(std::string_view name) {
        PretestName key;
        key.length = static_cast<std::uint32_t>(name.size());
        for (std::size_t k = 0; k < name.size(); ++k) {
            const auto c = static_cast<unsigned char>(name[k]);
            key.bytes |= std::uint64_t{1} << ((c * 0x9Du) >> 2 & 63);
            if (k + 1 < name.size()) {
                const unsigned pair = c << 8 | static_cast<unsigned char>(name[k + 1]);
                key.pairs |= std::uint64_t{1} << ((pair * 0x9E3779B1u) >> 26);
            }
        }
        return key;
    }

    // Whether `inner` may be a part of `outer`.
    static bool mayHold(const PretestName& outer, const PretestName& inner) {
        return inner.length <= outer.length && (inner.bytes & ~outer.bytes) == 0 &&
               (inner.pairs & ~outer.pairs) == 0;
    }
    static bool mayMeet(const PretestName& a, const PretestName& b) {
        return mayHold(a, b) || mayHold(b, a);
    }
};

struct PretestKey {
    std::uint64_t dateHead = 0;  // the date's twelve bytes as they stand
    std::uint32_t dateTail = 0;
    bool unknownDate = false;  // empty or "????.??.??": every pair passes
    PretestName white;
    PretestName black;

    template <class Fields>
    static PretestKey of(const Fields& fields) {
        PretestKey key;
        static_assert(sizeof fields.date.bytes == 12);
        std::memcpy(&key.dateHead, fields.date.bytes.data(), 8);
        std::memcpy(&key.dateTail, fields.date.bytes.data() + 8, 4);
        key.unknownDate =
            fields.date.bytes[0] == '\0' || fields.date.view() == std::string_view("????.??.??");
        key.white = PretestName::of(fields.white.view());
        key.black = PretestName::of(fields.black.view());
        return key;
    }

    // False only for pairs that fail the pre-test.
    static bool mayPass(const PretestKey& a, const PretestKey& b) {
        return (a.dateHead == b.dateHead && a.dateTail == b.dateTail) || a.unknownDate ||
               b.unknownDate || PretestName::mayMeet(a.white, b.white) ||
               PretestName::mayMeet(a.black, b.black);
    }
};

}  // namespace gambix
