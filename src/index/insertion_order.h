// The order in which the index's binary insertion sort leaves its entries.
//
// The sort takes the entries in reading order and inserts each into the
// sorted run of those before it: a binary search over the run, low = 0,
// high = i - 1, probing mid = (low + high) / 2; a probed entry with the
// same header as the new one stops the search and the new one goes right
// before it; one that precedes the new entry moves low up; any other moves
// high down and marks its place as the insertion point. Entries equal in
// ECO, Date, White and Black therefore mostly end up in reverse reading
// order, except where a probe met a same-header entry.
//
// Done literally, that moves O(n^2) references. binaryInsertionOrder runs
// the very same probe sequence in O(n log n): a probe outside the run of
// entries with the new entry's sort key is decided by counting (a Fenwick
// tree over the distinct keys), and only probes inside that run look at an
// entry, which a small order-statistic tree per key finds by rank. Where
// each key's run begins at each insertion is counted first, so that the
// runs are then built apart, on several threads; the order is the same at
// every thread count.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "index/pgi_entry.h"

namespace gambix {

// The entries' indexes in the sorted order, worked out with `threads`
// threads. progress, when given, is called with i for every insertion i
// (1 .. n - 1) that is a multiple of 200, in order, on the calling thread.
// placed, when given, is called with the number of entries put in their
// places as each piece of the work ends: on the sort's threads, several at
// once. counted, when given, is called before that, on the calling thread,
// with the number of entries whose run's place has been counted (the
// step before the runs are built), some thousands at a time; both add up
// to the number of entries.
std::vector<std::uint32_t> binaryInsertionOrder(
    std::span<const PGIEntry> entries, const std::function<void(std::int64_t)>& progress = {},
    int threads = 1, const std::function<void(std::int64_t)>& placed = {},
    const std::function<void(std::int64_t)>& counted = {});

}  // namespace gambix
