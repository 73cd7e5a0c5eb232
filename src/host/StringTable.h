// The program's string table: numbered texts read from "Strings.txt" in the current folder.
#pragma once

#include "host/Win32.h"

// Copies the text of id, as CP950, into buffer: at most size - 1 bytes, never half a two-byte character,
// zero-terminated. Answers the bytes copied, or 0 (an empty buffer) when the id has no text.
int LoadStringA(HINSTANCE instance, UINT id, char* buffer, int size);
