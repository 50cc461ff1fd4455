// Small text helpers shared by every subsystem.
#pragma once

#include <string>
#include <string_view>

namespace gambix {

// A path as messages show it: ASCII upper case, and each control byte as
// printableName shows it. Every message that names a file goes through
// here.
std::string toUpper(std::string_view text);

// A name as messages show it, its case kept: each byte below 0x20 and the
// byte 0x7F become '?', so no name (an archive entry's, say) can end a
// line, move the cursor or start an escape sequence on a terminal. Other
// bytes, UTF-8 among them, are kept.
std::string printableName(std::string_view name);

// ASCII upper case alone, every other byte kept: names are sorted and
// criteria matched by this form.
std::string upperCaseKey(std::string_view text);

// ASCII lower case; other bytes are kept. Command words are matched this way.
std::string toLower(std::string_view text);

// Reads a decimal integer as C's atoi does: leading blanks skipped, an
// optional sign, digits up to the first non-digit; no digits gives 0.
// Values beyond the 32-bit range are clamped to it.
long parseDecimal(std::string_view text);

// True when text contains part (a plain substring test).
inline bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The text up to its first NUL byte, as printf's %s would print it.
inline std::string_view untilNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace gambix
