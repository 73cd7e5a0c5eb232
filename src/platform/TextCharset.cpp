/*
 * Holds the shared character set; a change affects only fonts created afterwards.
 */
#include "platform/TextCharset.h"

uint32_t TextCharset = 136;

void SetCharset(uint32_t charset) {
    TextCharset = charset;
}
