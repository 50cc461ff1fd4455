// How many threads a command may use: set once per run (the --threads
// option, the GAMBIX_THREADS variable, or the CPUs the process may run on)
// and read by every command that works in parallel.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace gambix {

// More threads than this are taken as this many: beyond it threads only
// add memory and switching.
inline constexpr int mostWorkerThreads = 256;

// The threads of this run; 1 until set.
int workerThreads();
// Sets them, capped to mostWorkerThreads (and at least 1).
void setWorkerThreads(int threads);

// How many chunks of a database a parallel run holds at once: enough to
// keep every thread busy while the in-order stage writes, few enough that
// memory stays bounded.
std::size_t chunksInFlight();

// A thread count as typed: a whole number of at least 1, with anything
// above mostWorkerThreads taken as mostWorkerThreads. Nothing for anything
// else (0, negative, not a number, empty).
std::optional<int> parseThreadCount(std::string_view text);

}  // namespace gambix
