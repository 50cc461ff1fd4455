// Runs the game counter on one file, as JOIN runs it on its output:
//   count_games_bench FILE.pgn
#include <cstdio>
#include <string>

#include "app/app.h"
#include "commands/databases/databases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.pgn\n", argv[0]);
        return 2;
    }
    const gambix::CommandContext context{.workspace = ".", .console = gambix::Console::instance()};
    gambix::countGames(context, gambix::DatabasePath(argv[1]));
    gambix::Console::instance().flush();
    return gambix::Console::instance().exitStatus();
}
