#pragma once

// Replaces every occurrence of from in a zero-terminated string by to.
void ReplaceChar(char* string, char from, char to);
