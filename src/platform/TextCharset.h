// The GDI character set given to every font; 136 is Big5.
#pragma once

#include <cstdint>

extern uint32_t TextCharset;

void SetCharset(uint32_t charset);
