/*
 * Builds a JSON object by appending to a string that starts as the opening brace; the closing one
 * is added only to the finished copy. Names and text values share one escaping routine, which
 * copies valid UTF-8 whole and re-encodes other high bytes one at a time. Names are not checked
 * for duplicates.
 */
#include "support/json_line.h"

#include <cstdio>

namespace gambix {

namespace {
bool json = false;

// The length of the UTF-8 sequence that begins at p (of at most n bytes),
// or 0 when none does.
std::size_t utf8Length(const unsigned char* p, std::size_t n) {
    const unsigned char c = p[0];
    std::size_t length = 0;
    // These limits hold for the second byte only. E0 and F0 raise the lower one to refuse overlong
    // forms, and F4 lowers the upper one to stop at U+10FFFF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid too, so its bytes are taken singly.
    if (n < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF) return 0;
    }
    return length;
}
}  // namespace

bool jsonOutput() { return json; }
void setJsonOutput(bool on) { json = on; }

void appendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t k = 0; k < n;) {
        const unsigned char c = p[k];
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++k;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out.append(escaped);
            ++k;
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++k;
        } else if (const std::size_t length = utf8Length(p + k, n - k); length > 0) {
            out.append(text.substr(k, length));
            k += length;
        } else {
            // A Latin-1 byte: its character in UTF-8.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            // For 0xE9 the byte above is 0xC3 and this one 0xA9.
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            ++k;
        }
    }
    out.push_back('"');
}

void JsonLine::key(std::string_view name) {
    // Anything beyond the opening brace means a field came before, so a comma is due.
    if (text_.size() > 1) text_.push_back(',');
    appendJsonString(text_, name);
    text_.push_back(':');
}

JsonLine& JsonLine::text(std::string_view name, std::string_view value) {
    key(name);
    appendJsonString(text_, value);
    return *this;
}

JsonLine& JsonLine::number(std::string_view name, long value) {
    key(name);
    text_ += std::to_string(value);
    return *this;
}

}  // namespace gambix
