// Support: the buffered output file through which all PGN output is
// written, and the growable pointer array of the position engine.
#pragma once

#include "support/array.h"
#include "support/buffered_output_file.h"
#include "support/game_counter.h"
#include "support/text.h"
