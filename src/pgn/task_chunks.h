// forEachTaskChunk: forEachGameChunk for the commands whose runs can be cut
// into tasks (see task_part.h).
//
// On one machine it is forEachGameChunk. A task's reader of its range
// works on every chunk as usual but keeps each chunk's result in the
// task's part instead of consuming it, then how the reading ended. The
// merge's reader of the database reads nothing: the results of the parts,
// in order, are consumed as if its own chunks had given them, and it ends
// as the first part whose reading failed ended (the parts after it are
// passed over, as reading stops there on one machine).
//
// A Result is kept by encodeChunkResult(PartEncoder&, const Result&) and
// taken back by decodeChunkResult(PartDecoder&, Result&), found beside the
// Result's type.
#pragma once

#include <string>
#include <vector>

#include "pgn/parallel_games.h"
#include "support/support.h"

namespace gambix {

// A part that cannot be read, or whose results cannot be decoded, ends the
// merge's reading as a read failure naming the part.
ReadEnd brokenPartEnd(const std::string& partPath);

template <class Result, class Consume>
void consumePartResults(GameChunkReader& chunks, const std::vector<std::string>& parts,
                        Consume&& consume) {
    const GameChunk none;
    Result result{};
    std::string name;
    std::string value;
    for (const std::string& path : parts) {
        bool ended = false;
        PartReader in;
        if (!in.open(path)) {
            chunks.adoptEnd(brokenPartEnd(path));
            return;
        }
        while (in.next(name, value)) {
            if (name == "chunk") {
                PartDecoder decoder(value);
                decodeChunkResult(decoder, result);
                if (decoder.broken()) {
                    chunks.adoptEnd(brokenPartEnd(path));
                    return;
                }
                if (!consume(none, static_cast<const Result&>(result))) {
                    chunks.adoptEnd({});
                    return;
                }
            } else if (name == "end") {
                ended = true;
                const ReadEnd end = decodeReadEnd(value);
                if (end.failed) {
                    chunks.adoptEnd(end);
                    return;
                }
            }
        }
        if (in.broken() || !ended) {
            chunks.adoptEnd(brokenPartEnd(path));
            return;
        }
    }
    chunks.adoptEnd({});
}

template <class Result, class Work, class Consume>
void forEachTaskChunk(GameChunkReader& chunks, Work&& work, Consume&& consume) {
    if (chunks.readsTaskRange()) {
        PartWriter& part = taskPart();
        PartEncoder encoder;
        forEachGameChunk<Result>(chunks, work, [&](const GameChunk&, const Result& result) {
            encoder.clear();
            encodeChunkResult(encoder, result);
            part.add("chunk", encoder.bytes());
            return true;
        });
        part.add("end", encodeReadEnd(chunks.readEnd()));
        return;
    }
    if (std::optional<std::vector<std::string>> parts = takeMergeParts(chunks.path())) {
        consumePartResults<Result>(chunks, *parts, consume);
        return;
    }
    forEachGameChunk<Result>(chunks, work, consume);
}

}  // namespace gambix
