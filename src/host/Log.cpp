/*
 * Appends each formatted message to error.lst, opening and closing the file around every call so
 * that no handle stays open between messages.
 */
#include "host/Log.h"

#include <cstdio>

uint32_t LogEnabled = 1;

namespace host {

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

void LogV(const char* format, va_list args) {
    if (LogEnabled == 0)
        return;
    std::FILE* f = std::fopen("error.lst", "a+");
    if (!f)
        return; // the log never stops the program
    std::vfprintf(f, format, args);
    std::fclose(f);
}

} // namespace host
