#include "platform/text/ReplaceChar.h"

void ReplaceChar(char* string, char from, char to) {
    if (!string || from == 0)
        return;
    for (char* c = string; *c; ++c)
        if (*c == from)
            *c = to;
}
