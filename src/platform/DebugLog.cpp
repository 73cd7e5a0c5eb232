/*
 * Passes printf-style arguments on to host::LogV as a va_list.
 */
#include "platform/DebugLog.h"

void DebugLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    host::LogV(format, args);
    va_end(args);
}
