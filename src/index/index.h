// The game index (PGI) of a PGN database: its records (PGIEntry), the
// file built (PGNIndexWriter) and read (PGNIndexReader), finding the index
// beside a PGN file (openIndexFor), and the sort order the index is
// written in.
//
// A typical reader:
//   auto index = openIndexFor(pgnPath);     // prints nothing; the command shows it
//   if (index->ready()) {
//       PGIEntry entry;
//       while (index->readNextEntry(entry)) { ... }   // index order
//   }
// Records are sorted by ECO first (plain byte order, see precedes), so a
// search for an ECO code can bisect over readEntryAt(0 .. entryCount - 1).
#pragma once

#include "index/insertion_order.h"
#include "index/pgi_entry.h"
#include "index/pgn_index_reader.h"
#include "index/pgn_index_writer.h"
