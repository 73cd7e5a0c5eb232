// The program's log "error.lst", written by the host and, through DebugLog, by everything above it.
#pragma once

#include <cstdarg>
#include <cstdint>

// 0 turns every log line off; the debug log's switch.
extern uint32_t LogEnabled;

namespace host {

// Appends printf-style text to "error.lst" in the current folder; no line break is added.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

} // namespace host
