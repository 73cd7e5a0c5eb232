// Give back what a pointer holds and null it in one step, so no owner is left pointing at freed memory.
#pragma once

#include "host/Gdi.h"

// Objects with a reference count (surfaces, palettes, clippers, sound buffers).
template <typename T> void SafeRelease(T*& object) {
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

template <typename T> void SafeDelete(T*& object) {
    delete object;
    object = nullptr;
}

template <typename T> void SafeDeleteArray(T*& objects) {
    delete[] objects;
    objects = nullptr;
}

// GDI fonts, regions, pens and brushes.
template <typename T> void SafeDeleteObject(T*& object) {
    if (object != nullptr)
        DeleteObject(object);
    object = nullptr;
}
