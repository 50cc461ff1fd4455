// Support: the console through which every message goes, the context a
// command runs in, the paths of databases, text-mode reading
// of PGN files, the buffered output file through which all PGN output is
// written, the game counter that watches it, block reads of byte ranges,
// the progress line of long steps on a terminal,
// and the reasons of failed system calls on standard error.
#pragma once

#include "base/base.h"
#include "support/buffered_output_file.h"
#include "support/command_context.h"
#include "support/console.h"
#include "support/database_path.h"
#include "support/game_counter.h"
#include "support/json_line.h"
#include "support/memory_budget.h"
#include "support/output_placement.h"
#include "support/parallelism.h"
#include "support/part_file.h"
#include "support/progress_line.h"
#include "support/range_bytes.h"
#include "support/record_sorter.h"
#include "support/spill_file.h"
#include "support/system_error.h"
#include "support/task_part.h"
#include "support/text_reader.h"
