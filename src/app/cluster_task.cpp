// One task of a run cut into tasks: the command runs here as on one
// machine (a whole task) or on its byte range (see task_chunks.h), and
// what the merge needs goes into the part file.
#include "app/cluster.h"
#include "app/cluster_task_text.h"
#include "app/dispatch.h"
#include "platform/platform.h"

namespace gambix {

namespace {

// The output file a carried command line writes, if any ("-" is standard
// output, captured with it).
std::optional<std::string> outputArgument(const std::vector<std::string>& args) {
    if (args.size() < 4 || isStandardOutputPath(args[3])) return std::nullopt;
    return args[3];
}

// A path of the task's own beside the part, removed when the task ends or
// is stopped.
class ScratchPath {
  public:
    ScratchPath() = default;
    ScratchPath(const std::string& part, const char* what)
        : path_(platform::TemporaryPath::create(
              part + "." + std::to_string(platform::processId()) + "." + what,
              [] { return true; })) {}
    ~ScratchPath() {
        if (!path_.registered()) return;
        (void)platform::removeFile(path_.path());
        path_.forget();
    }
    ScratchPath(ScratchPath&&) = default;
    ScratchPath& operator=(ScratchPath&&) = default;
    const std::string& path() const { return path_.path(); }

  private:
    platform::TemporaryPath path_;
};

int cannotRun(const std::string& path, const platform::Failure& failure) {
    platform::writeStandardError("gambix: " + printableName(path) + ": " + failure.text() + "\n");
    return 1;
}

}  // namespace

int runTask(const CommandContext& context, const std::vector<std::string>& args,
            const ClusterRun& run) {
    Console& console = context.console;
    const std::optional<TaskText> task = parseTaskText(run.task);
    if (!task) {
        platform::writeStandardError("gambix: --task " + printableName(run.task) +
                                     ": not a task that --plan prints\n");
        return 2;
    }
    const std::string& database = databaseArgument(args);
    const std::optional<InputIdentity> now = identityOf(database);
    // The plan saw a file here: one missing on this machine is a task that
    // cannot run, not the command's own failure to read it.
    if (task->input && !now) {
        const auto status = platform::fileStatus(database);
        return cannotRun(database,
                         status ? platform::reasonFailure("not a regular file", "stat", database)
                                : status.failure());
    }
    PartWriter part;
    if (const platform::Done opened = part.open(run.part); !opened)
        return cannotRun(run.part, opened.failure());
    part.add("task", run.task);
    part.add("input", encodeIdentity(now));
    // A task of a range keeps its chunks' results; what the command prints
    // and writes meanwhile is the merge's to print and write.
    if (!task->whole) setTaskRange({database, task->begin, task->end}, part);

    const std::optional<std::string> output = outputArgument(args);
    ScratchPath piece;
    if (output) {
        piece = ScratchPath(run.part, "piece");
        redirectOutput(*output, piece.path());
    }
    const ScratchPath capturedOut(run.part, "stdout");
    const ScratchPath capturedErr(run.part, "stderr");
    console.flush();
    console.leaveTerminal();
    platform::StreamCapture capture;
    if (const platform::Done started = capture.start(capturedOut.path(), capturedErr.path());
        !started)
        return cannotRun(run.part, started.failure());
    dispatchCommand(context, args);
    console.flush();
    capture.stop();

    part.add("status", PartEncoder().number(console.exitStatus()).bytes());
    // A task of a range whose command stopped before reading the database
    // (a command line that fails as it is, or an ECO database missing
    // here) leaves a part without results: the merge's own run of the
    // command then stops there too, or finds the part short.
    platform::Done done;
    if (done && task->whole) done = part.addFile("stdout", capturedOut.path());
    if (done && task->whole) done = part.addFile("stderr", capturedErr.path());
    if (done && task->whole && output) {
        const bool placed = platform::fileStatus(piece.path()).ok();
        part.add("output", PartEncoder().text(*output).number(placed ? 1 : 0).bytes());
        if (placed) done = part.addFile("piece", piece.path());
    }
    if (done) done = part.finish();
    if (!done) return cannotRun(run.part, done.failure());
    return 0;
}

}  // namespace gambix
