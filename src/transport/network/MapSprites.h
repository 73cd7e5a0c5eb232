// The 77 map images shared by the map drawing, the way types and the connection kinds, loaded by
// name from an image pack at start-up. Sprite number 77 means "no sprite" (no shadow).
#pragma once

class FileData;
class ImagePack;

constexpr int kMapSpriteCount = 77;
constexpr int kNoMapSprite = 77;
// The shadow images, thinned to a checker board of transparent points after loading.
constexpr int kFirstShadowSprite = 66;
constexpr int kLastShadowSprite = 72;

extern FileData* MapSprites[kMapSpriteCount];
extern const char* const kMapSpriteNames[kMapSpriteCount];

// Loads every slot from the pack (a slot whose image is missing stays none and is logged); answers how
// many were loaded. Slots loaded before are released first.
int LoadMapSprites(ImagePack* pack);
void ReleaseMapSprites();
// The sprite of a slot, none for a slot outside the table or one not loaded.
FileData* GetMapSprite(int slot);
