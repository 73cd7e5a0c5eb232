// The terrain object catalogue: sprites and masks of the single-unit kinds, the kind flag words and
// the variant table of zoned growth.
#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/Display.h"
#include "platform/FileData.h"
#include "world/MapView.h"

#include <cstring>

// Entries whose mask digit is 9 borrow this picture without an ownership bit, so emptying the
// table never deletes it.
FileData* BlankMaskSprite = nullptr;

namespace {

// Ownership bits: set where the entry must free its sprite or its mask, clear where it only
// borrows the picture.
constexpr uint32_t OwnSprite = 1;
constexpr uint32_t OwnMask = 16;

// Takes the picture at the pack's current position, so calls must follow the pack's order. One
// without a first surface is deleted and answers null.
FileData* ReadSprite(std::FILE* pack) {
    DDSURFACEDESC desc{};
    auto* data = new FileData(pack, &desc, 0, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    if (!data->surfaces[0]) {
        delete data;
        return nullptr;
    }
    FileData::SetColorKey(data, 0, -1);
    return data;
}

FileData* BitmapSprite(const char* name) {
    DDSURFACEDESC desc{};
    FileData* data =
        FileData::FileDataFromBitmap(name, &desc, 0, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    if (data && !data->surfaces[0]) {
        DebugLog("Catalogue picture %s missing\n", name);
        delete data;
        return nullptr;
    }
    FileData::SetColorKey(data, 0, -1);
    return data;
}

// The five header words of a catalogue list; false when the file ends first.
bool SkipHeader(std::FILE* file) {
    char word[64];
    for (int i = 0; i < 5; ++i)
        if (std::fscanf(file, "%63s", word) != 1)
            return false;
    return true;
}

bool KindInTable(int kind) {
    return kind >= 0 && kind < MapView::KindCount;
}

// Frees a picture the catalogue owns and clears every entry that shows it, sprite or mask, of any
// kind: rotations share their sprites and masks share sprites, so an entry must never outlive the
// picture it points at.
void FreePicture(MapView& view, FileData* picture) {
    if (!picture)
        return;
    for (int kind = 0; kind < MapView::KindCount; ++kind)
        for (int r = 0; r < 4; ++r) {
            if (view.sprites[kind][r] == picture) {
                view.sprites[kind][r] = nullptr;
                view.ownership[kind][r] &= ~OwnSprite;
            }
            if (view.masks[kind][r] == picture) {
                view.masks[kind][r] = nullptr;
                view.ownership[kind][r] &= ~OwnMask;
            }
        }
    delete picture;
}

// Empties one entry, freeing what it owns.
void ClearEntry(MapView& view, int kind, int r) {
    if (view.ownership[kind][r] & OwnSprite)
        FreePicture(view, view.sprites[kind][r]);
    // The bits are read afresh: if the sprite just freed was also this entry's mask, FreePicture
    // has cleared OwnMask and nothing is deleted twice.
    if (view.ownership[kind][r] & OwnMask)
        FreePicture(view, view.masks[kind][r]);
    view.sprites[kind][r] = view.masks[kind][r] = nullptr;
    view.ownership[kind][r] = 0;
}

} // namespace

FileData* MapView::GetKindSprite(int kind, int rotation) const {
    return KindInTable(kind) && rotation >= 0 && rotation < 4 ? sprites[kind][rotation] : nullptr;
}

FileData* MapView::GetKindMask(int kind, int rotation) const {
    return KindInTable(kind) && rotation >= 0 && rotation < 4 ? masks[kind][rotation] : nullptr;
}

// Reads count pictures in turn into one entry, so the last readable one stays. The answer is 0 on
// every path and tells a caller nothing.
int MapView::LoadUnitSprites(std::FILE* pack, int kind, int rotation, int count) {
    if (count < 1 || !pack)
        return 0;
    const bool inTable = KindInTable(kind) && rotation >= 0 && rotation < 4;
    if (!inTable)
        DebugLog("LoadUnitSprites: kind %d rotation %d outside the catalogue\n", kind, rotation);
    for (int i = 0; i < count; ++i) {
        FileData* data = ReadSprite(pack);
        if (!data) {
            DebugLog("LoadUnitSprites: kind %d rotation %d has no picture\n", kind, rotation);
            continue;
        }
        if (!inTable) {
            delete data; // read so that the pack stays in step with its list
            continue;
        }
        // The old picture goes first, since overwriting its pointer would lose it; other entries
        // that share it are cleared too.
        if (ownership[kind][rotation] & OwnSprite)
            FreePicture(*this, sprites[kind][rotation]);
        sprites[kind][rotation] = data;
        ownership[kind][rotation] |= OwnSprite;
    }
    return 0;
}

void MapView::LoadSingleUnits() {
    if (loadedCount >= 1)
        return;
    std::FILE* list = host::OpenFile("SingleUnits\\SClass.dat", "r");
    if (!list) {
        DebugLog("SClass.dat cannot be opened\n");
        return;
    }
    std::FILE* pack = host::OpenFile("SingleUnits\\single.dat", "rb");
    if (!pack)
        DebugLog("single.dat cannot be opened\n");
    int records = 0;
    int unused = 0;
    if (!SkipHeader(list) || std::fscanf(list, "%d", &unused) != 1) {
        DebugLog("SClass.dat: header incomplete\n");
    } else {
        for (;;) {
            int number, n, group, sub, level;
            char name[64];
            const int got = std::fscanf(list, "%d %d %63s %d %d %d", &number, &n, name, &group, &sub, &level);
            if (got == EOF)
                break;
            if (got != 6) {
                DebugLog("SClass.dat: record after %d malformed\n", records);
                break;
            }
            const int kind = FirstCatalogueKind + n;
            if (n < 0 || kind >= FirstOtherKind) {
                // Read its pictures so the pack stays in step, but keep them out of the tables.
                DebugLog("SClass.dat: record %d index %d outside the catalogue\n", number, n);
                // Kind -1 is never in the table, so the record's four rotations are read and
                // deleted.
                LoadUnitSprites(pack, -1, 0, 4);
                continue;
            }
            for (int r = 0; r < 4; ++r)
                LoadUnitSprites(pack, kind, r, 1);
            // Group goes into bits 0-2, sub into bits 3-7 and level into the high byte: group 2,
            // sub 3, level 5 give 2 + 24 + 1280 = 1306.
            kindFlags[n] = static_cast<uint16_t>((group & 7) | ((sub & 31) << 3) | ((level & 0xFF) << 8));
            // The record's own number, not a running count, limits how many flag words
            // BuildVariantTable scans.
            records = number;
        }
    }
    // Modules load after the single units, so a module record replaces what the list above put in
    // the same entry. The last module kind becomes the count that blocks a second load.
    loadedCount = LoadModules();
    std::fclose(list);
    if (pack)
        std::fclose(pack);
    BuildVariantTable(records);
    LoadOtherUnits();
}

// Answers the last kind read in full, or 0 if there was none, which leaves LoadSingleUnits free to
// run again. Without a pack, each picture comes from its own bitmap file.
int MapView::LoadModules() {
    std::FILE* list = host::OpenFile("Description\\Module1.lst", "r");
    if (!list) {
        DebugLog("Module1.lst cannot be opened\n");
        return 0;
    }
    std::FILE* spritePack = host::OpenFile("SingleUnits\\module.dat", "rb");
    std::FILE* maskPack = host::OpenFile("SingleUnits\\mask.dat", "rb");
    int last = 0;
    if (!SkipHeader(list)) {
        DebugLog("Module1.lst: header incomplete\n");
    } else {
        for (;;) {
            int kind = 0, codes[4];
            char name[64];
            const int got = std::fscanf(list, "%d %63s %d %d %d %d", &kind, name, &codes[0], &codes[1],
                                        &codes[2], &codes[3]);
            if (got == EOF || (got >= 1 && kind < 1))
                break;
            if (got != 6) {
                DebugLog("Module1.lst: record after kind %d malformed\n", last);
                break;
            }
            if (kind >= KindCount) {
                DebugLog("Module1.lst: kind %d outside the catalogue\n", kind);
                break; // its pictures cannot be told apart from the next record's
            }
            size_t length = std::strlen(name);
            // A trailing star says that the record has masks; it is cut off because the name goes
            // into the bitmap paths.
            const bool hasMasks = length > 0 && name[length - 1] == '*';
            if (hasMasks)
                name[--length] = 0;
            for (int r = 0; r < 4; ++r) {
                const int c = codes[r];
                // The units digit names the rotation, counted from 1, whose sprite is shown; the
                // tens digit picks the mask. Code 21 at r = 2 shows the first rotation's sprite
                // and reads a mask. Codes 1, 2, 1, 2 read two sprites and share each once.
                const int s = c % 10, m = c / 10;
                // What an earlier record of the same kind (or another list) left here goes first.
                ClearEntry(*this, kind, r);
                // A units digit above r + 1 would point at a rotation this loop has not filled
                // yet.
                if (c < 0 || c > 99 || s < 1 || s > r + 1) {
                    // Another kind's entry would be read: this rotation shows nothing.
                    DebugLog("Module1.lst: kind %d rotation %d code %d refused\n", kind, r, c);
                    continue;
                }
                if (s == r + 1) {
                    if (spritePack) {
                        sprites[kind][r] = ReadSprite(spritePack);
                    } else {
                        char path[160];
                        std::snprintf(path, sizeof(path), "%s\\Module\\%s%02d.bmp", "SingleUnits", name,
                                      r + 1);
                        sprites[kind][r] = BitmapSprite(path);
                    }
                    ownership[kind][r] = sprites[kind][r] ? OwnSprite : 0;
                } else {
                    // No ownership bit is set, as the earlier rotation frees the picture. The
                    // pointer is null if that rotation was refused or had no picture.
                    sprites[kind][r] = sprites[kind][s - 1];
                }
                if (!hasMasks)
                    continue;
                if (m == 0) {
                    masks[kind][r] = sprites[kind][r];
                } else if (m == 9) {
                    masks[kind][r] = BlankMaskSprite;
                } else {
                    if (maskPack) {
                        masks[kind][r] = ReadSprite(maskPack);
                    } else {
                        char path[160];
                        // The file number is s, so rotations that share a sprite open the same
                        // mask file, each owning its own copy.
                        std::snprintf(path, sizeof(path), "%s\\Mask\\%s%02d(mask).bmp", "SingleUnits", name,
                                      s);
                        masks[kind][r] = BitmapSprite(path);
                    }
                    if (masks[kind][r])
                        ownership[kind][r] |= OwnMask;
                }
            }
            last = kind;
        }
    }
    std::fclose(list);
    if (spritePack)
        std::fclose(spritePack);
    if (maskPack)
        std::fclose(maskPack);
    return last;
}

int MapView::LoadOtherUnits() {
    std::FILE* pack = host::OpenFile("SingleUnits\\Other.dat", "rb");
    if (!pack) {
        DebugLog("Other.dat cannot be opened\n");
        return 0;
    }
    // The pack holds the rotations inside each kind; swapping the loops would put pictures in the
    // wrong entries.
    for (int kind = FirstOtherKind; kind < FirstOtherKind + OtherKindCount; ++kind)
        for (int r = 0; r < 4; ++r)
            LoadUnitSprites(pack, kind, r, 1);
    std::fclose(pack);
    return 0;
}

void MapView::ReleaseSingleUnits() {
    // Owned entries are freed whatever the count says, so a half-loaded catalogue leaves nothing behind.
    for (int kind = 0; kind < KindCount; ++kind)
        for (int r = 0; r < 4; ++r)
            ClearEntry(*this, kind, r);
    // Lets LoadSingleUnits run again; kindFlags and variantTable are not cleared here.
    loadedCount = 0;
}

namespace {

// Undoes the packing done in LoadSingleUnits: 1306 gives 2, 3 and 5 and passes, while a zero word
// fails.
bool ValidFlag(uint16_t w) {
    const int g = w & 7, s = (w >> 3) & 31, level = w >> 8;
    return g >= 1 && g <= 3 && s >= 1 && s <= 3 && level >= 1;
}

} // namespace

// Each row covers one group and sub pair; from level 1 on, row[level] holds the last kind placed
// at or below that level, or -1 before the first. The index i only moves forward, so valid words
// must rise by group, then sub, then level: one out of order holds i in place and no later kind is
// entered.
void MapView::BuildVariantTable(int count) {
    const int n =
        count < 0
            ? 0
            : (count > FirstOtherKind - FirstCatalogueKind ? FirstOtherKind - FirstCatalogueKind : count);
    int i = 0;
    while (i < n && !ValidFlag(kindFlags[i]))
        ++i;
    uint16_t w = i < n ? kindFlags[i] : 0;
    for (int g = 0; g < 3; ++g)
        for (int s = 0; s < 3; ++s) {
            int16_t* row = variantTable[g * 3 + s];
            int prev = -1;
            // The first valid kind not yet placed, which starts this pair if it has any. With
            // levels 1, 1, 2 at indexes 0 to 2 and F for FirstCatalogueKind, the row reads F, F+1,
            // F+2, then F+2 up to level 255.
            row[0] = static_cast<int16_t>(i + FirstCatalogueKind);
            for (int level = 1; level <= 255; ++level) {
                if (i < n && (w & 7) == g + 1 && ((w >> 3) & 31) == s + 1 && (w >> 8) == level) {
                    prev = i + FirstCatalogueKind;
                    // Kinds with the same word form one run; invalid words inside it are stepped
                    // over, and the next different valid word ends it.
                    int j = i + 1;
                    for (; j < n; ++j) {
                        if (kindFlags[j] == w)
                            prev = j + FirstCatalogueKind;
                        else if (ValidFlag(kindFlags[j]))
                            break;
                    }
                    i = j;
                    w = i < n ? kindFlags[i] : 0;
                }
                row[level] = static_cast<int16_t>(prev);
            }
        }
}
