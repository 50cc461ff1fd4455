// The merge of a run cut into tasks: the parts, in the plan's order, give
// what the command line prints and writes on one machine.
#include "app/cluster.h"
#include "app/cluster_task_text.h"
#include "app/dispatch.h"
#include "platform/platform.h"

namespace gambix {

namespace {

struct PartSummary {
    std::string path;
    TaskText task;
    std::optional<InputIdentity> input;
};

// The part paths of the list file, one a line; the failure of reading it.
platform::Result<std::vector<std::string>> readPartList(const std::string& listPath) {
    TextReader in;
    if (const platform::Done opened = in.open(listPath); !opened) return opened.failure();
    std::vector<std::string> paths;
    TextLine line;
    while (in.nextLine(line)) {
        if (!line.text.empty()) paths.emplace_back(line.text);
    }
    if (in.failed()) {
        if (const std::optional<platform::Failure> failure = in.failure()) return *failure;
    }
    return paths;
}

// The task and the input of a part, read through it whole so that a part
// cut short is found before anything is printed.
platform::Result<PartSummary> summarize(const std::string& path) {
    PartReader in;
    if (const platform::Done opened = in.open(path); !opened) return opened.failure();
    PartSummary summary;
    summary.path = path;
    std::string name;
    std::string value;
    bool sawTask = false;
    bool sawStatus = false;
    while (in.next(name, value)) {
        if (name == "task") {
            const std::optional<TaskText> task = parseTaskText(value);
            if (!task) break;
            summary.task = *task;
            sawTask = true;
        } else if (name == "input") {
            summary.input = decodeIdentity(value);
        } else if (name == "status") {
            sawStatus = true;
        }
    }
    if (in.broken() || !sawTask || !sawStatus)
        return platform::reasonFailure("not a whole part of a task", "read", path);
    return summary;
}

// Plays a whole task back: what it printed, its status, its output.
void replayWholeTask(const CommandContext& context, const std::string& path) {
    Console& console = context.console;
    console.flush();
    PartReader in;
    if (const platform::Done opened = in.open(path); !opened) {
        reportFailure(path, opened.failure());
        console.markFailure();
        return;
    }
    std::string name;
    std::string value;
    platform::OutputFile file;
    OutputPlacement placement;
    std::string output;
    bool placing = false;
    while (in.next(name, value)) {
        if (name == "status") {
            const std::int64_t status = PartDecoder(value).number();
            if (status == static_cast<int>(ExitStatus::failure)) console.markFailure();
            if (status == static_cast<int>(ExitStatus::usageError)) console.markUsageError();
        } else if (name == "stdout") {
            if (const platform::Done written =
                    platform::writeStandardOutput(value.data(), value.size());
                !written) {
                reportFailure(written.failure());
                console.markFailure();
            }
        } else if (name == "stderr") {
            (void)platform::writeStandardErrorBytes(value.data(), value.size());
        } else if (name == "output") {
            PartDecoder decoder(value);
            output = decoder.text();
            placing = decoder.number() != 0;
            if (placing) {
                if (const platform::Done created = placement.create(output, file); !created) {
                    reportFailure(created.failure());
                    console.markFailure();
                    placing = false;
                }
            }
        } else if (name == "piece" && placing) {
            (void)file.write(value.data(), value.size());  // remembered by the file
        }
    }
    if (placing) {
        platform::Done done = file.close();
        if (done) done = placement.finish(output, false);
        if (!done) {
            reportFailure(done.failure());
            console.markFailure();
        }
    }
}

}  // namespace

void runMerge(const CommandContext& context, const std::vector<std::string>& args,
              const ClusterRun& run) {
    Console& console = context.console;
    const platform::Result<std::vector<std::string>> paths = readPartList(run.list);
    if (!paths) {
        reportFailure(run.list, paths.failure());
        console.markFailure();
        return;
    }
    std::vector<PartSummary> parts;
    for (const std::string& path : *paths) {
        platform::Result<PartSummary> summary = summarize(path);
        if (!summary) {
            reportFailure(path, summary.failure());
            console.markFailure();
            return;
        }
        parts.push_back(std::move(*summary));
    }
    if (parts.empty()) {
        reportFailure(run.list, platform::reasonFailure("names no part", "read", run.list));
        console.markFailure();
        return;
    }
    // A database that changed between the tasks, or since, gave parts that
    // do not fit together: the run fails as a read of it that failed.
    const std::string& database = databaseArgument(args);
    const std::optional<InputIdentity> now = identityOf(database);
    for (const PartSummary& part : parts) {
        if (part.input == now && part.task.input == now) continue;
        printFailure("Error reading %s\n", printableName(database).c_str());
        reportFailure(database, platform::reasonFailure("the database changed while it was read",
                                                        "read", database));
        return;
    }
    if (parts.size() == 1 && parts[0].task.whole) {
        replayWholeTask(context, parts[0].path);
        return;
    }
    // Ranges: the command runs here as on one machine, its reading of the
    // database replaced by the parts' results, in the plan's order.
    std::vector<std::string> rangeParts;
    for (const PartSummary& part : parts) {
        if (part.task.whole) {
            reportFailure(part.path,
                          platform::reasonFailure("a whole task among ranges", "read", part.path));
            console.markFailure();
            return;
        }
        rangeParts.push_back(part.path);
    }
    setMergeParts(database, std::move(rangeParts));
    dispatchCommand(context, args);
}

}  // namespace gambix
