// The games of a database read with every thread of the run: the database
// is cut into chunks (GameChunkReader), each chunk is worked on by one
// thread, and the chunks' results are handed out in the database's order,
// one at a time. Memory stays bounded by the chunks in flight.
//
// work(const GameChunk&, Result&) makes a chunk's result in a slot that
// earlier chunks used (it starts by clearing what it keeps); consume(const
// GameChunk&, Result&) takes the results in order and returns false to stop
// reading.
#pragma once

#include <utility>

#include "pgn/game_chunks.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

template <class Result, class Work, class Consume>
void forEachGameChunk(GameChunkReader& chunks, Work&& work, Consume&& consume) {
    platform::runOrderedPipeline<GameChunk, Result>(
        workerThreads(), chunksInFlight(), [&](GameChunk& chunk) { return chunks.next(chunk); },
        std::forward<Work>(work), std::forward<Consume>(consume));
}

}  // namespace gambix
