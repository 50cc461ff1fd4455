// Machine-readable output: with --json, STATS, LIST and VALIDATE write one
// JSON object a line on standard output (JSON Lines), and every message of
// the run goes to standard error, so that the output parses as it stands.
#pragma once

#include <string>
#include <string_view>

namespace gambix {

// Whether this run writes JSON; false until set.
bool jsonOutput();
void setJsonOutput(bool on);

// One object, built field by field, in the order given.
class JsonLine {
  public:
    JsonLine& text(std::string_view name, std::string_view value);
    JsonLine& number(std::string_view name, long value);
    // The object with its line end.
    std::string finish() const { return text_ + "}\n"; }

  private:
    void key(std::string_view name);
    std::string text_ = "{";
};

// A JSON string: quoted, with quotes, backslashes and control bytes
// escaped. Text that is not UTF-8 (old databases are Latin-1) has each
// byte of an invalid sequence taken as the Latin-1 character it stands for,
// so the result is always valid UTF-8.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace gambix
