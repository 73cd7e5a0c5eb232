// What the front end makes at start and every later screen reads: the interface pictures, the effect
// sounds and the title music, the tip font and the full-screen region. Each is stored once; the other
// names the controls and the game know them by are references to the same storage, so nothing is
// copied and nulled again by hand.
#pragma once

#include "host/DDraw.h"
#include "host/Gdi.h"

#include <cstdint>

struct SoundRecord;
class FileData;

// The interface pictures of the interface pack, each in a surface of its own; the game screen picks
// its cursors from them.
enum InterfacePicture : int {
    PlayButtonPicture,
    VScrollPicture,
    HScrollPicture,
    CursorUpPicture,
    CursorDownPicture,
    CursorLeftPicture,
    CursorRightPicture,
    CursorLUPicture,
    CursorLDPicture,
    CursorRUPicture,
    CursorRDPicture,
    CursorNormalPicture,
    NumbersPicture,
    CursorZoomPicture,
    CursorPointPicture,
    NumButtonPicture, // "Collection\NumButton.bmp", not from the pack
    InterfacePictureCount
};
extern LPDIRECTDRAWSURFACE InterfacePictures[InterfacePictureCount];

// The face of the chooser's list scroll bar, "VScroll01.bmp".
extern LPDIRECTDRAWSURFACE& VScrollSkin;
// The picture "NumButton.bmp" that every ImageMapButton draws.
extern LPDIRECTDRAWSURFACE& NumButtonSurface;
// The cursor sheet "cursorp.bmp"; the game screen cuts its tool cursors from it.
extern LPDIRECTDRAWSURFACE& ToolCursorSheet;

// The effects loaded with the title music, in this order; a missing wave leaves its entry null.
enum EffectSound : int {
    Open01Sound1,
    Open01Sound2,
    Lock01Sound,
    ButtonDownSound,
    Bomb01Sound,
    BumpSound,
    PutDown01Sound,
    Shrink01Sound1,
    Shrink01Sound2,
    RainSound, // through the sound cache
    EffectSoundCount
};
extern SoundRecord* EffectSounds[EffectSoundCount];
// The title music; a game plays its own through it. Null when no music could be loaded.
extern SoundRecord* MusicRecord;

// The 12-pixel font of the tooltips and the panels; SmallFont is the same font.
extern HFONT TipFont;
extern HFONT& SmallFont;
// The region of the whole screen, selected as clip region before text goes onto surfaces.
extern HRGN FullRange;
extern HRGN& FullScreenRegion;

extern uint32_t IntroPlaying; // 1 until the main form is shown
extern FileData* BlankFileData;
extern uint32_t StartGameSpeed; // the speed a new game starts with
