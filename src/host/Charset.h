// Text inside the program is CP950 (Big5) bytes; it is converted only where it leaves for the
// machine: glyphs, file names on disk, the window title, typed text.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Bytes that do not convert are replaced by '?', so a bad name never stops the program.
std::string Cp950ToUtf8(std::string_view cp950);
std::string Utf8ToCp950(std::string_view utf8);
std::u32string Cp950ToUcs4(std::string_view cp950);

// A byte above 160 starts a two-byte character.
inline bool IsBig5Lead(unsigned char c) {
    return c > 160;
}

} // namespace host
