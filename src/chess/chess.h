// The chess position engine: a board of men on which a game's move text is
// replayed, recording the placement of the men after every half-move.
//
//   PGNGameReader reader;
//   Game game;
//   Board board;
//   while (reader.readNextGame(stream, game)) {
//       bool complete = board.replay(game.moveText, setupOf(game.headers), nullptr);
//       for (const FENString& fen : board.positions()) use(placementText(fen));
//   }
#pragma once

#include "chess/board.h"
#include "chess/chess_man.h"
#include "chess/fen_string.h"
#include "chess/legal_position.h"
#include "chess/position_list.h"
#include "chess/san_move.h"
#include "chess/setup.h"
#include "chess/square.h"
#include "chess/trace.h"
