// The games of a database read with every thread of the run: the database
// is cut into chunks (GameChunkReader), each chunk is loaded and worked on
// by one thread, and the chunks' results are handed out in the database's
// order, one at a time; a chunk whose loading ended the reading is the last
// one handed out. Memory stays bounded by the chunks in flight.
//
// work(const GameChunk&, Result&) makes a chunk's result in a slot that
// earlier chunks used (it starts by clearing what it keeps); consume(const
// GameChunk&, Result&) takes the results in order and returns false to stop
// reading.
#pragma once

#include "pgn/game_chunks.h"
#include "platform/platform.h"
#include "support/support.h"

namespace gambix {

template <class Result, class Work, class Consume>
void forEachGameChunk(GameChunkReader& chunks, Work&& work, Consume&& consume) {
    platform::runOrderedPipeline<GameChunk, Result>(
        workerThreads(), chunksInFlight(), [&](GameChunk& chunk) { return chunks.next(chunk); },
        [&](GameChunk& chunk, Result& result) {
            chunks.load(chunk);
            work(static_cast<const GameChunk&>(chunk), result);
        },
        [&](GameChunk& chunk, Result& result) {
            const bool more = consume(static_cast<const GameChunk&>(chunk), result);
            return chunks.settle(chunk) && more;
        });
}

}  // namespace gambix
