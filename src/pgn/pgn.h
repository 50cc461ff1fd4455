// PGN game reading: a game's header lines and tag values, and the reader
// that takes games from a file one after another or by byte range, and
// writing a game back.
#pragma once

#include "pgn/game.h"
#include "pgn/game_chunks.h"
#include "pgn/game_reader.h"
#include "pgn/game_writer.h"
#include "pgn/header_text.h"
#include "pgn/move_text.h"
#include "pgn/move_tokens.h"
#include "pgn/parallel_games.h"
#include "pgn/range_reader.h"
#include "pgn/task_chunks.h"
