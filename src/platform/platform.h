// The one layer of gambix that talks to the operating system: files,
// directories, outputs put in place at the end, time, the environment,
// standard output, ZIP archives, and the threads that work in parallel.
// Nothing outside src/platform includes a system header for these services.
#pragma once

#include "platform/clock.h"
#include "platform/compression.h"
#include "platform/environment.h"
#include "platform/failure.h"
#include "platform/file_kind.h"
#include "platform/file_system.h"
#include "platform/file_times.h"
#include "platform/free_memory.h"
#include "platform/fresh_directory.h"
#include "platform/input_file.h"
#include "platform/input_stream.h"
#include "platform/interrupt_cleanup.h"
#include "platform/ordered_pipeline.h"
#include "platform/output_file.h"
#include "platform/parallel_for.h"
#include "platform/parallel_sort.h"
#include "platform/processors.h"
#include "platform/replaced_file.h"
#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "platform/stream_capture.h"
#include "platform/zip_archive.h"
