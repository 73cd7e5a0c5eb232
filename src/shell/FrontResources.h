// What the front end loads at start into the shared objects (platform/StartupObjects.h) and releases
// at its end: the interface pictures, the sounds and the full-screen ranges.
#pragma once

#include "host/DDraw.h"
#include "platform/graphics/ImagePack.h"

// Every start-up picture is an off-screen surface in system memory.
constexpr DWORD kPictureCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;

// The interface pack of the display mode.
const char* InterfacePackName();
// An image pack of the folder "Collection", or null when it cannot be opened.
ImagePack* OpenPack(const char* name);
// From InterfaceIFC; a missing entry leaves its picture null.
void LoadInterfacePictures();
void ReleaseInterfacePictures();
// The title music, the effects and the two sound tables' first entries.
void LoadSoundList();
void ReleaseSoundList();
// ScreenClipRect, ScreenFullRect and FullRange for mode 1 (800x600) or 0 (1024x768).
void CreateSystemRanges(int mode);
