/*
 * Cuts Big5 text without splitting a character. It has to walk from the start, because a trail
 * byte alone cannot be told from a single-byte character: a limit of 3 on two double-byte
 * characters gives 2.
 */
#include "ui/TextCut.h"

#include "host/Charset.h"

size_t Big5CutLength(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && text[i]) {
        if (host::IsBig5Lead(static_cast<unsigned char>(text[i]))) {
            if (i + 1 >= length || !text[i + 1])
                break;
            i += 2;
        } else {
            ++i;
        }
    }
    return i;
}

size_t CopyTextCut(char* out, size_t size, const char* text) {
    if (!out || size == 0)
        return 0;
    size_t n = text ? Big5CutLength(text, size - 1) : 0;
    for (size_t i = 0; i < n; ++i)
        out[i] = text[i];
    out[n] = 0;
    return n;
}
