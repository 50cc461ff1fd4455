// Trace: where a replay tells, line by line, what it does.
//
// The board hands each line, with its LF, to write; a replay given no
// trace (a null pointer) makes no text at all. The test command prints the
// trace of a game that fails to replay, and users' scripts read it: the
// lines are a fixed output format, to be kept byte for byte (their
// wording, their numbers, the squares as (row from rank 8, column from
// file a)).
#pragma once

#include <string>
#include <string_view>

namespace gambix {

class Trace {
  public:
    virtual ~Trace() = default;
    virtual void write(std::string_view line) = 0;
};

// A trace that keeps its lines in a string, for callers that compare or
// print them later.
class TextTrace : public Trace {
  public:
    void write(std::string_view line) override { text_.append(line); }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace gambix
