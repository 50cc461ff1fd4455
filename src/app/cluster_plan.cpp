// The plan of a run cut into tasks: a plain file in byte ranges cut where
// games begin, anything else as one task that runs the whole command.
#include "app/cluster.h"
#include "app/cluster_task_text.h"
#include "app/dispatch.h"
#include "commands/databases/databases.h"
#include "index/index.h"
#include "pgn/pgn.h"

namespace gambix {

namespace {

// Whether the command line reads its database front to back, so that it
// can be cut: FILTER reads through an index when there is one.
bool readsInSequence(const std::vector<std::string>& args) {
    const std::string& database = databaseArgument(args);
    if (isStandardInput(database) || isArchivePath(DatabasePath(database).shown)) return false;
    if (commandCode(args[1]) == CommandCode::FILTER &&
        platform::fileStatus(indexPathToOpen(database)).ok())
        return false;
    return true;
}

}  // namespace

void planTasks(const std::vector<std::string>& args, std::int64_t bytes) {
    const std::string& database = databaseArgument(args);
    TaskText task;
    task.input = identityOf(database);
    std::vector<std::int64_t> cuts;
    GameChunkReader chunks(static_cast<std::size_t>(std::min<std::int64_t>(bytes, std::int64_t{1} << 40)));
    if (task.input && readsInSequence(args) && chunks.open(database).ok() &&
        chunks.readsInPlace()) {
        cuts = chunks.rangeCuts();
        task.whole = false;
    }
    std::string lines;
    if (task.whole) {
        lines = taskTextLine(task) + "\n";
    } else {
        std::int64_t begin = 0;
        cuts.push_back(task.input->size);
        for (const std::int64_t end : cuts) {
            task.begin = begin;
            task.end = end;
            lines += taskTextLine(task) + "\n";
            begin = end;
        }
    }
    Console::instance().putData(lines);
}

}  // namespace gambix
