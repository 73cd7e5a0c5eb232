// The one reader of decimal numbers in text files: overflow is detected while the digits are added up,
// and the range is checked on the parsed value, so no digit string can wrap into an accepted number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace host {

enum class NumberRead {
    Ok,         // a number in range
    End,        // the file ended before the word began
    NotNumber,  // a word that is not an optionally signed run of digits
    OutOfRange, // a number, but beyond the 64-bit range or outside [low, high]
};

// Parses all of `text` as an optionally signed decimal number in [low, high]. `value` is set only on Ok.
NumberRead ParseBoundedNumber(std::string_view text, int64_t low, int64_t high, int64_t& value);

// Reads the next blank-separated word of `file` and parses it as above. A word that is not a number is
// consumed all the same, so the caller can report it and stop.
NumberRead ReadBoundedNumber(std::FILE* file, int64_t low, int64_t high, int64_t& value);

// Reads the next blank-separated word of at most size - 1 bytes into `word`; false at the end of the file,
// when the word is longer or when it holds a NUL byte (the rest of it is consumed).
bool ReadWord(std::FILE* file, char* word, size_t size);

// A few words for a log line.
const char* NumberReadText(NumberRead result);

} // namespace host
