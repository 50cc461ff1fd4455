// Replays every game of a PGN file with the position engine, recording the
// placement text after each half-move, and reports the speed.
//
//   replay_bench FILE.pgn
//
// Unlike the test command it does not stop at a game that fails to replay:
// every game is replayed, so the figure covers the whole file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "chess/chess.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.pgn\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const auto start = std::chrono::steady_clock::now();
    gambix::TextReader input;
    if (!input.open(path)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    gambix::PGNGameReader reader;
    gambix::Game game;
    gambix::Board board;
    std::int64_t games = 0;
    std::int64_t failed = 0;
    std::int64_t halfMoves = 0;
    std::uint64_t checksum = 0;  // keeps the recorded texts observable
    while (reader.readNextGame(input, game)) {
        ++games;
        if (!board.replay(game.moveText, gambix::setupOf(game.headers), nullptr)) ++failed;
        const auto positions = board.positions();
        halfMoves += static_cast<std::int64_t>(positions.size());
        if (!positions.empty()) {
            // The element is a value: it must outlive the view of its text.
            const gambix::FENString last = positions.back();
            for (char c : gambix::placementText(last))
                checksum = checksum * 31 + static_cast<unsigned char>(c);
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\n", path.c_str());
    std::printf("games %lld, not fully replayed %lld, half-moves %lld\n",
                static_cast<long long>(games), static_cast<long long>(failed),
                static_cast<long long>(halfMoves));
    std::printf("time %.3f s, %.0f half-moves/s, %.0f games/s (checksum %016llx)\n", seconds,
                static_cast<double>(halfMoves) / seconds, static_cast<double>(games) / seconds,
                static_cast<unsigned long long>(checksum));
    return 0;
}
