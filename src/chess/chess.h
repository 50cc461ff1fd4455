// The chess position engine: a board of men on which a game's move text is
// replayed, recording the placement of the men after every half-move.
//
//   PGNGameParser parser;
//   while (parser.readNextGame(stream)) {
//       bool complete = parser.playMoveText(false);
//       for (const FENString& fen : parser.positions()) use(placementText(fen));
//   }
#pragma once

#include "chess/chess_man.h"
#include "chess/fen_string.h"
#include "chess/game_parser.h"
#include "chess/position_list.h"
