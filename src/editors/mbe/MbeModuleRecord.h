// One module of the building editor's module list: the map kind it shows and, per direction, the map's
// sprite of that kind that pictures it. The index in the list plus 1 is the module number of the
// edit view's cells and of building descriptions.
#pragma once

#include <cstdint>

class FileData;

struct MbeModuleRecord {
    int32_t Kind = 0;
    // How many different pictures the four directions use.
    int32_t PictureCount = 0;
    FileData* Picture[4] = {};
    struct {
        int32_t width, height;
    } Size[4] = {};
    // 1 when the picture belongs to the map's catalogue and must not be freed by the editor.
    int32_t Shared[4] = {};
};
