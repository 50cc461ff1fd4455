// Makes a benchmark database of N games from real games:
//   generate_games N SEED EXACT% HEADER% OUT.pgn SOURCE.pgn...
//
// The games of the source files are taken in order (again from the first
// when they run out), leaving out games set up from a position (a FEN
// tag: the engine always starts from the initial position, other programs
// from the FEN) and those the engine cannot replay to the end: the replay
// benchmark needs a database whose every game passes. Each game gets a White and Black name with a
// seven-digit serial number and a date of its own, so that no two games
// share a header or pass REDUCE's pre-test by accident. Then, chosen by a
// generator seeded with SEED, EXACT% of the games are replaced by a copy of
// a recent game (an exact duplicate) and HEADER% by a recent game's header
// over other moves (a header duplicate). Tags whose name ends in Date are
// dropped but for the new Date. Output lines end in CR LF. The
// same arguments always give the same file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "chess/chess.h"
#include "pgn/pgn.h"
#include "platform/platform.h"

namespace {

struct Game {
    std::vector<std::string> tags;  // header lines without line ends
    std::string moves;              // move lines, LF-separated
};

void setTag(std::vector<std::string>& tags, const std::string& name, const std::string& value) {
    const std::string prefix = "[" + name + " \"";
    for (auto& line : tags) {
        if (line.rfind(prefix, 0) == 0) {
            line = prefix + value + "\"]";
            return;
        }
    }
    tags.push_back(prefix + value + "\"]");
}

std::string tagValue(const std::vector<std::string>& tags, const std::string& name) {
    const std::string prefix = "[" + name + " \"";
    for (const auto& line : tags) {
        if (line.rfind(prefix, 0) == 0) {
            const auto end = line.find('"', prefix.size());
            return line.substr(prefix.size(),
                               end == std::string::npos ? std::string::npos : end - prefix.size());
        }
    }
    return "?";
}

bool setUpFromPosition(const gambix::HeaderText& headers) {
    for (int k = 0; k < headers.lineCount(); ++k) {
        if (headers.lineAt(k)->starts_with("[FEN ")) return true;
    }
    return false;
}

std::string gameText(const Game& g) {
    std::string out;
    for (const auto& line : g.tags) out += line + "\r\n";
    out += "\r\n";
    std::size_t at = 0;
    while (at < g.moves.size()) {
        std::size_t lf = g.moves.find('\n', at);
        if (lf == std::string::npos) lf = g.moves.size();
        if (lf > at) out += g.moves.substr(at, lf - at) + "\r\n";
        at = lf + 1;
    }
    out += "\r\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s N SEED EXACT%% HEADER%% OUT.pgn SOURCE.pgn...\n", argv[0]);
        return 2;
    }
    const long n = std::atol(argv[1]);
    std::mt19937_64 rng(std::strtoull(argv[2], nullptr, 10));
    const double exactShare = std::atof(argv[3]) / 100.0;
    const double headerShare = std::atof(argv[4]) / 100.0;
    std::ofstream out(argv[5], std::ios::binary | std::ios::trunc);
    std::vector<std::string> sources(argv + 6, argv + argc);

    std::vector<Game> recent;  // the last games written, for duplicates
    const std::size_t recentSize = 2000;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    long written = 0;
    std::size_t source = 0;
    gambix::TextReader in;
    bool open = false;
    gambix::PGNGameReader reader;
    gambix::Game game;
    gambix::Board board;
    while (written < n) {
        if (!open) {
            if (!in.open(sources[source % sources.size()])) return 1;
            ++source;
            open = true;
        }
        if (!reader.readNextGame(in, game)) {
            in = gambix::TextReader();
            open = false;
            continue;
        }
        if (setUpFromPosition(game.headers)) continue;
        if (!board.replay(game.moveText, gambix::setupOf(game.headers), nullptr)) continue;
        Game g;
        for (int k = 0; k < game.headers.lineCount(); ++k) {
            std::string line(*game.headers.lineAt(k));
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            // Other date tags (EventDate, UTCDate) would stand in for Date.
            if (line.find("Date ") != std::string::npos) continue;
            g.tags.push_back(line);
        }
        g.moves = game.moveText.substr(1);  // without the LF standing for the empty line
        char serial[64];
        std::snprintf(serial, sizeof serial, "%07ld", written);
        setTag(g.tags, "White", tagValue(g.tags, "White").substr(0, 20) + " " + serial);
        setTag(g.tags, "Black", tagValue(g.tags, "Black").substr(0, 20) + " " + serial);
        char date[64];
        std::snprintf(date, sizeof date, "%04ld.%02ld.%02ld", 1000 + written / 372,
                      1 + written / 31 % 12, 1 + written % 31);
        setTag(g.tags, "Date", date);
        const double roll = share(rng);
        if (!recent.empty() && roll < exactShare) {
            g = recent[rng() % recent.size()];
        } else if (!recent.empty() && roll < exactShare + headerShare) {
            // The result stays that of the moves: it takes no part in
            // the header comparison.
            const std::string result = tagValue(g.tags, "Result");
            g.tags = recent[rng() % recent.size()].tags;
            setTag(g.tags, "Result", result);
        }
        out << gameText(g);
        ++written;
        if (recent.size() < recentSize) {
            recent.push_back(std::move(g));
        } else {
            recent[rng() % recentSize] = std::move(g);
        }
    }
    return out ? 0 : 1;
}
