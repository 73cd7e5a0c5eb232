/*
 * Holds the start-up objects and binds the second names to the same storage: a surface stored in
 * InterfacePictures[1] is at once seen through VScrollSkin, and nulling either clears both.
 */
#include "platform/StartupObjects.h"

LPDIRECTDRAWSURFACE InterfacePictures[InterfacePictureCount] = {};
LPDIRECTDRAWSURFACE& VScrollSkin = InterfacePictures[VScrollPicture];
LPDIRECTDRAWSURFACE& NumButtonSurface = InterfacePictures[NumButtonPicture];
LPDIRECTDRAWSURFACE& ToolCursorSheet = InterfacePictures[CursorPointPicture];

SoundRecord* EffectSounds[EffectSoundCount] = {};
SoundRecord* MusicRecord = nullptr;

HFONT TipFont = nullptr;
HFONT& SmallFont = TipFont;
HRGN FullRange = nullptr;
HRGN& FullScreenRegion = FullRange;

uint32_t IntroPlaying = 1;
FileData* BlankFileData = nullptr;
uint32_t StartGameSpeed = 5;
