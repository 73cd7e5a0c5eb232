/*
 * Keeps one shared table of images, filled from a pack, that drawing code reads by slot number.
 * The table owns its images: loading empties it first, fills it in name order, then thins the
 * shadow slots in place. Pointers handed out by the getter therefore go stale at the next load or
 * release.
 */
#include "transport/network/MapSprites.h"

#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/ImagePack.h"

FileData* MapSprites[kMapSpriteCount] = {};

// The position in this list is the slot number, and drawing code uses those numbers directly, so a
// name put in the middle shifts every later sheet. Ramp drawing, for one, finds the mask of sheets
// 32 to 35 by adding 17, giving 49 to 52. Slots 71 and 72 repeat the names of 66 and 67.
const char* const kMapSpriteNames[kMapSpriteCount] = {
    "land1.bmp",
    "field1.bmp",
    "water1.bmp",
    "green3.bmp",
    "stone.bmp",
    "bound1.bmp",
    "行道樹3a.bmp",
    "椰子樹.bmp",
    "road52.bmp",
    "road52(mask).bmp",
    "crossroad.bmp",
    "crossmask.bmp",
    "bridge3.bmp",
    "小鐵路斜面.bmp",
    "小單格大斜坡.bmp",
    "小雙格大斜坡.bmp",
    "小鐵路平面.bmp",
    "小鐵路轉彎.bmp",
    "小鐵路平面支線.bmp",
    "小大安溪橋支線.bmp",
    "小鐵路彎面.bmp",
    "小鐵路彎墩.bmp",
    "小鐵路彎柱.bmp",
    "小鐵路轉彎_2.bmp",
    "小單格高架橋面.bmp",
    "小單格高架橋墩.bmp",
    "小單格高架橋柱.bmp",
    "小單格高架轉彎.bmp",
    "小雙格高架橋面.bmp",
    "小雙格高架橋墩.bmp",
    "小雙格高架橋柱.bmp",
    "小雙格高架轉彎.bmp",
    "小單格斜坡.bmp",
    "小單格斜坡中間.bmp",
    "小雙格斜坡.bmp",
    "小雙格斜坡中間.bmp",
    "小鐵路平面(Mask).bmp",
    "小鐵路轉彎(Mask).bmp",
    "小鐵路平面支線(Mask).bmp",
    "小大安溪橋支線(Mask).bmp",
    "小鐵路彎面(Mask).bmp",
    "小鐵路轉彎_2(Mask).bmp",
    "小鐵路斜面(Mask).bmp",
    "小單格大斜坡(Mask).bmp",
    "小雙格大斜坡(Mask).bmp",
    "小單格高架橋面(Mask).bmp",
    "小單格高架轉彎(Mask).bmp",
    "小雙格高架橋面(Mask).bmp",
    "小雙格高架轉彎(Mask).bmp",
    "小單格斜坡(Mask).bmp",
    "小單格斜坡中間(Mask).bmp",
    "小雙格斜坡(Mask).bmp",
    "小雙格斜坡中間(Mask).bmp",
    "小圓柱01.bmp",
    "小圓柱Mask.bmp",
    "exptest01.bmp",
    "exptest02.bmp",
    "exptest07.bmp",
    "exptest03.bmp",
    "exptest04.bmp",
    "exptest05.bmp",
    "exptest06.bmp",
    "疾病符號.bmp",
    "犯罪符號.bmp",
    "廢墟.bmp",
    "車爆炸.bmp",
    "鐵路面影.bmp",
    "鐵路轉彎影.bmp",
    "鐵路支線影.bmp",
    "雙高橋面影.bmp",
    "雙高轉彎影.bmp",
    "鐵路面影.bmp",
    "鐵路轉彎影.bmp",
    "高速鐵路柱.bmp",
    "高速鐵路柱(mask).bmp",
    "高速鐵路面.bmp",
    "高速鐵路面(mask).bmp",
};

void ReleaseMapSprites() {
    for (FileData*& sprite : MapSprites) {
        delete sprite;
        // Clearing the slot makes a second release harmless, since deleting null does nothing.
        sprite = nullptr;
    }
}

int LoadMapSprites(ImagePack* pack) {
    ReleaseMapSprites();
    // The old images are already gone here, so a null pack leaves the table empty.
    if (!pack)
        return 0;
    int loaded = 0;
    for (int i = 0; i < kMapSpriteCount; ++i) {
        DDSURFACEDESC desc{};
        MapSprites[i] = pack->LoadFileData(kMapSpriteNames[i], &desc, DDSD_CKSRCBLT,
                                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
        if (!MapSprites[i])
            DebugLog("MapSprites[%d] %s missing\n", i, kMapSpriteNames[i]);
        else
            ++loaded;
    }
    for (int i = kFirstShadowSprite; i <= kLastShadowSprite; ++i)
        FileData::DitherOut(MapSprites[i], -1, -1, 0);
    return loaded;
}

FileData* GetMapSprite(int slot) {
    // Slot 77, the number for no sprite, fails the upper bound and gives null.
    return slot >= 0 && slot < kMapSpriteCount ? MapSprites[slot] : nullptr;
}
