// The plan of a run cut into tasks.
#include "app/cluster.h"
#include "app/cluster_task_text.h"

namespace gambix {

void planTasks(const std::vector<std::string>& args, std::int64_t bytes) {
    (void)bytes;
    TaskText task;
    task.input = identityOf(databaseArgument(args));
    Console::instance().putData(taskTextLine(task) + "\n");
}

}  // namespace gambix
