/*
 * Works out where binary insertion would leave the index entries without moving any of them.
 * Entries are sorted by key, the distinct keys are numbered, and one pass in reading order counts
 * the smaller keys read before each entry. With those counts, each key's run replays its own
 * insertions alone and fills that key's slice of the order. Each stage needs the result of the one
 * before it, and entries are named by their position in the input span, which must not change
 * meanwhile.
 */
#include "index/insertion_order.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "base/base.h"
#include "index/insertion_probes.h"
#include "platform/platform.h"

namespace gambix {

namespace insertion {

namespace {
bool samePrefix(const KeyPrefix& a, const KeyPrefix& b) { return a.words == b.words; }
}  // namespace

std::vector<KeyPrefix> entriesByKey(std::span<const PGIEntry> entries, int threads) {
    const std::size_t count = entries.size();
    std::vector<KeyPrefix> sorted(count);
    platform::parallelFor(threads, count, 16384, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            const PGIEntry& entry = entries[k];
            char head[32];
            // 10 + 12 + 10 bytes fill the four words exactly. The rest of White, and Black, are
            // left to compareSortKey.
            std::memcpy(head, entry.eco.bytes.data(), 10);
            std::memcpy(head + 10, entry.date.bytes.data(), 12);
            std::memcpy(head + 22, entry.white.bytes.data(), 10);
            KeyPrefix& prefix = sorted[k];
            // Big-endian words make integer order equal byte order: "A1" is 0x4131 and stays below
            // "B0", 0x4230, while read little-endian it would come after.
            for (std::size_t w = 0; w < 4; ++w) prefix.words[w] = bigEndianWord(head + 8 * w);
            prefix.entry = static_cast<std::uint32_t>(k);
        }
    });
    platform::parallelSort(threads, sorted.begin(), sorted.end(),
                           [&](const KeyPrefix& a, const KeyPrefix& b) {
                               if (a.words != b.words) return a.words < b.words;
                               const int order = compareSortKey(entries[a.entry], entries[b.entry]);
                               return order != 0 ? order < 0 : a.entry < b.entry;
                           });
    return sorted;
}

SortKeys numberSortKeys(std::span<const PGIEntry> entries, const std::vector<KeyPrefix>& sorted,
                        int threads) {
    const std::size_t count = sorted.size();
    // Whether each sorted place begins a key: the whole keys of neighbours
    // that agree on the prefix are compared apart, on every thread.
    std::vector<std::uint8_t> begins(count, 1);
    // The flags are bytes because a vector<bool> packs neighbours into one word, which threads
    // working on adjacent pieces would race on.
    platform::parallelFor(threads, count, 16384, [&](std::size_t begin, std::size_t end) {
        // Place 0 has no neighbour before it and keeps its initial 1, so the first key is always
        // opened.
        for (std::size_t k = std::max<std::size_t>(begin, 1); k < end; ++k) {
            begins[k] = !samePrefix(sorted[k - 1], sorted[k]) ||
                        compareSortKey(entries[sorted[k - 1].entry], entries[sorted[k].entry]) != 0;
        }
    });
    SortKeys keys;
    keys.keyOf.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (begins[k]) keys.first.push_back(static_cast<std::uint32_t>(k));
        // Sorted keys A A B give first = 0, 2 and key numbers 0, 0, 1.
        keys.keyOf[sorted[k].entry] = static_cast<std::uint32_t>(keys.first.size() - 1);
    }
    // The closing end lets first[key + 1] - first[key] give the size of the last key's run too.
    keys.first.push_back(static_cast<std::uint32_t>(count));
    return keys;
}

std::vector<std::uint32_t> runFirstPlaces(const SortKeys& keys,
                                          const std::function<void(std::int64_t)>& counted) {
    constexpr std::size_t block = 65536;
    Fenwick below(keys.count());
    const std::size_t count = keys.keyOf.size();
    std::vector<std::uint32_t> runFirst(count);
    for (std::size_t begin = 0; begin < count; begin += block) {
        const std::size_t end = std::min(count, begin + block);
        for (std::size_t inserted = begin; inserted < end; ++inserted) {
            const std::uint32_t key = keys.keyOf[inserted];
            // Keys read as 1, 0, 1, 0 give 0, 0, 1, 0: only the third entry has a smaller key
            // before it. Each count depends on all earlier entries, so this loop stays on one
            // thread.
            runFirst[inserted] = static_cast<std::uint32_t>(below.prefix(key));
            below.add(key);
        }
        if (counted) counted(static_cast<std::int64_t>(end - begin));
    }
    return runFirst;
}

}  // namespace insertion

std::vector<std::uint32_t> binaryInsertionOrder(std::span<const PGIEntry> entries,
                                                const std::function<void(std::int64_t)>& progress,
                                                int threads,
                                                const std::function<void(std::int64_t)>& placed,
                                                const std::function<void(std::int64_t)>& counted) {
    using namespace insertion;
    std::vector<std::uint32_t> order;
    if (entries.empty()) return order;
    const std::vector<KeyPrefix> sorted = entriesByKey(entries, threads);
    const SortKeys keys = numberSortKeys(entries, sorted, threads);
    const std::vector<std::uint32_t> runFirst = runFirstPlaces(keys, counted);

    // Each key's entries are inserted into the run of that key, in reading
    // order; a search never looks at an entry outside the run, so the runs
    // are built apart, on every thread. The run of a key ends up in the
    // sorted places from keys.first[key] on, and its tree uses the nodes
    // of those places.
    order.resize(entries.size());
    RankedSequences runs(entries.size());
    platform::parallelFor(threads, keys.count(), 1024, [&](std::size_t begin, std::size_t end) {
        std::vector<std::uint32_t> stack;
        for (std::size_t key = begin; key < end; ++key) {
            const std::uint32_t first = keys.first[key];
            const std::uint32_t size = keys.first[key + 1] - first;
            // A lone entry has no run to probe, so its sorted place is already final.
            if (size == 1) {
                order[first] = sorted[first].entry;
                continue;
            }
            std::uint32_t root = none;
            for (std::uint32_t member = 0; member < size; ++member) {
                // Equal keys were sorted by entry number, so members come in reading order and
                // member is also the run's size so far.
                const std::uint32_t inserted = sorted[first + member].entry;
                const PGIEntry& entry = entries[inserted];
                const std::int64_t runStart = runFirst[inserted];
                // Places count over all entries inserted so far, ranks only within this run;
                // subtracting runStart converts one to the other. Four entries sharing one header,
                // with no others, grow as 0, then 1 0, then 2 1 0; the fourth probes place 1 first
                // and gives 2 3 1 0.
                const std::int64_t point =
                    insertionPoint(inserted, runStart, member, [&](std::int64_t place) {
                        return sameHeader(entries[runs.at(root, place - runStart)], entry);
                    });
                root = runs.insert(root, point - runStart, first + member, inserted);
            }
            runs.writeInOrder(root, order.data() + first, stack);
        }
        if (placed) placed(keys.first[end] - keys.first[begin]);
    });
    if (progress) {
        // Runs only after the whole order is built: 500 entries report 200 and 400.
        for (std::int64_t inserted = 200; inserted < static_cast<std::int64_t>(entries.size());
             inserted += 200)
            progress(inserted);
    }
    return order;
}

}  // namespace gambix
