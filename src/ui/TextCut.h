// Bounded copies of Big5 text into fixed buffers.
#pragma once

#include <cstddef>

// Copies at most size - 1 bytes and always terminates; a two-byte character that does not fit
// whole is left out. Returns the bytes copied. A null text copies nothing.
size_t CopyTextCut(char* out, size_t size, const char* text);
// The length of the longest prefix of the first `length` bytes that ends on a character boundary.
size_t Big5CutLength(const char* text, size_t length);
