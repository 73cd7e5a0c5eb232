// Texts of the string table by number, through two shared buffers.
#pragma once

#include "host/Win32.h"

constexpr int StringBufferSize = 2048;

// which 1 or 2 picks a shared buffer (valid until the next load into it); the text, or null when the
// number is 0 or has no text. Number 0 leaves the buffer untouched.
char* LoadStringBuf(UINT number, int which);
// The same into the caller's own buffer of StringBufferSize bytes.
char* LoadStringBuf(UINT number, char* buffer);
// A new copy (release with delete[]), or null for number 0 or no text. Loads through buffer 1.
char* LoadStringCopy(UINT number);
// Append or copy the text (through buffer 1); a missing text appends or copies nothing.
void StrCatStringId(char* string, UINT number);
void StrCpyStringId(char* string, UINT number);
