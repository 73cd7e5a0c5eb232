#include "platform/DebugLog.h"

#include <cstdarg>
#include <cstdio>

uint32_t LogEnabled = 1;

void DebugLog(const char* format, ...) {
    if (LogEnabled == 0)
        return;
    std::FILE* f = std::fopen("error.lst", "a+");
    if (!f)
        return; // the log never stops the program
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fclose(f);
}
