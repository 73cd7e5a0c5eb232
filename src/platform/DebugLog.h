// The debug log "error.lst": appended to during a run, deleted at a normal end.
#pragma once

#include <cstdint>

extern uint32_t LogEnabled;

// Appends printf-style text to "error.lst" in the current folder; no line break is added.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
