// The game count of countGames and of JOIN's output: a game is a run of
// lines that begin with '[' (the header), so the count is the number of
// such lines whose line before does not begin with '['. Lines end at LF; a
// UTF-8 byte order mark at the very start is not part of the first line.
//
// The counter takes the bytes of a file in pieces of any size, so a file
// can be counted as it is read or as it is written.
#pragma once

#include <cstddef>

namespace gambix {

class GameCounter {
  public:
    void add(const char* p, std::size_t n);
    // The count of the bytes added so far, taken as a whole file.
    long count();

  private:
    void addBody(const char* p, std::size_t n);

    char head_[3] = {};  // the first bytes, held until a mark can be told
    std::size_t held_ = 0;
    bool started_ = false;       // the first three bytes have been looked at
    bool lineStart_ = true;      // the next byte begins a line
    bool lastInHeader_ = false;  // the last byte belongs to a line that began with '['
    long count_ = 0;
};

}  // namespace gambix
