// The plan of a run cut into tasks: a plain file in byte ranges cut where
// games begin, anything else as one task that runs the whole command.
#include "app/cluster.h"
#include "app/cluster_task_text.h"
#include "app/dispatch.h"
#include "commands/databases/databases.h"

namespace gambix {

void planTasks(const std::vector<std::string>& args, std::int64_t bytes) {
    const std::string& database = databaseArgument(args);
    TaskText task;
    task.input = identityOf(database);
    std::optional<std::vector<std::int64_t>> cuts;
    // FILTER reads through an index when there is one, not in sequence.
    if (task.input)
        cuts = taskRangeCuts(database, bytes, commandCode(args[1]) == CommandCode::FILTER);
    std::string lines;
    if (!cuts) {
        lines = taskTextLine(task) + "\n";
    } else {
        task.whole = false;
        std::int64_t begin = 0;
        cuts->push_back(task.input->size);
        for (const std::int64_t end : *cuts) {
            task.begin = begin;
            task.end = end;
            lines += taskTextLine(task) + "\n";
            begin = end;
        }
    }
    Console::instance().putData(lines);
}

}  // namespace gambix
