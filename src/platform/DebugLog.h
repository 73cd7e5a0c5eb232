// The debug log "error.lst": appended to during a run, deleted at a normal end. The host writes it;
// LogEnabled (host/Log.h) turns it off.
#pragma once

#include "host/Log.h"

// Appends printf-style text to "error.lst" in the current folder; no line break is added.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
