// How the game opens the building editor on a reserved site: the editors sit above the game, so the
// program fills this seam with the editor's site run. An empty seam opens nothing.
#pragma once

#include <cstdint>

struct SiteEditorSeams {
    // Runs the editor modally on the site whose cell pair (x, y) is `cell`; `mask` marks the site's
    // cells (bit 0x10 of 100 x 100 bytes) and `width`, `height` are its size. The editor leaves its
    // result code in `result` and may move the cell pair by the building's offset.
    void (*run)(uint32_t* result, int32_t* cell, const uint8_t* mask, int width, int height) = nullptr;
};

extern SiteEditorSeams TheSiteEditorSeams;
