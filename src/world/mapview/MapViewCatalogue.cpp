// The terrain object catalogue: sprites and masks of the single-unit kinds, the kind flag words and
// the variant table of zoned growth.
#include "host/BoundedNumber.h"
#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "world/mapview/MapView.h"

#include <cstring>

// Loads the pictures of the map's kinds into sprites and masks, four rotations to a kind, and
// hands them out by kind and rotation. LoadSingleUnits drives the load: it reads SClass.dat in
// step with its picture pack, lets LoadModules apply Module1.lst to the same tables, turns the
// collected kindFlags into variantTable and ends with LoadOtherUnits. Several entries may point at
// one picture, so ownership bits mark the entry that must free it, and stored pictures are deleted
// only through FreePicture. The packs are read straight through, so a rejected SClass.dat record
// still has its pictures read.
FileData* BlankMaskSprite = nullptr;

using host::NumberRead;
using host::ReadBoundedNumber;

namespace {

// Bits of ownership. A pointer whose bit is clear is borrowed, from another entry or from
// BlankMaskSprite, and clearing its entry must not delete it.
constexpr uint32_t OwnSprite = 1;
constexpr uint32_t OwnMask = 16;

// Takes the next picture from the pack's current position, so the order of calls decides which
// picture lands in which entry. The caller owns the result; null means no surface was made.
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
    // An object without a first surface is deleted here, so callers need only test the pointer for
    // null.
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
    // The width of 63 in the format leaves room for the terminating zero; a longer word would be
    // taken as two of the five.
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
    // Takes the pointer by value, so clearing the table entry it came from does not lose the
    // picture before the delete.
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
    // The mask test below reads ownership afresh: if the mask was the same picture, FreePicture
    // has already cleared the mask and its bit, so nothing is deleted twice.
    if (view.ownership[kind][r] & OwnSprite)
        FreePicture(view, view.sprites[kind][r]);
    if (view.ownership[kind][r] & OwnMask)
        FreePicture(view, view.masks[kind][r]);
    view.sprites[kind][r] = view.masks[kind][r] = nullptr;
    view.ownership[kind][r] = 0;
}

} // namespace

// Null stands both for arguments outside the table and for an empty entry. The picture stays the
// catalogue's and goes when its entry is reloaded or released, so callers must neither delete it
// nor keep the pointer beyond that.
FileData* MapView::GetKindSprite(int kind, int rotation) const {
    return KindInTable(kind) && rotation >= 0 && rotation < 4 ? sprites[kind][rotation] : nullptr;
}

FileData* MapView::GetKindMask(int kind, int rotation) const {
    return KindInTable(kind) && rotation >= 0 && rotation < 4 ? masks[kind][rotation] : nullptr;
}

// Reads count pictures into one entry, each replacing the one before, so the last readable one
// stays. A kind outside the table turns the call into a skip: the pictures are read and dropped.
// The result is 0 in every case and says nothing about success.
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
            // An unreadable picture leaves the entry as it was, still showing what an earlier load
            // put there.
            continue;
        }
        if (!inTable) {
            delete data; // read so that the pack stays in step with its list
            continue;
        }
        // Only an owned sprite is freed; a borrowed one is just overwritten. FreePicture also
        // empties other entries that showed the old picture, and they do not receive the new one.
        if (ownership[kind][rotation] & OwnSprite)
            FreePicture(*this, sprites[kind][rotation]);
        sprites[kind][rotation] = data;
        ownership[kind][rotation] |= OwnSprite;
    }
    return 0;
}

void MapView::LoadSingleUnits() {
    // loadedCount holds the result of LoadModules, so a load in which that returned 0 does not
    // block another attempt.
    if (loadedCount >= 1)
        return;
    std::FILE* list = host::OpenFile("SingleUnits\\SClass.dat", "r");
    if (!list) {
        DebugLog("SClass.dat cannot be opened\n");
        return;
    }
    // Without the pack the list is still read: LoadUnitSprites returns at once on a null pack,
    // while kindFlags and the variant table are filled as usual.
    std::FILE* pack = host::OpenFile("SingleUnits\\single.dat", "rb");
    if (!pack)
        DebugLog("single.dat cannot be opened\n");
    bool given[FirstOtherKind - FirstCatalogueKind] = {};
    int records = 0; // the record number of the last record read
    int recordsRead = 0;
    int64_t declared = 0;
    const NumberRead head =
        SkipHeader(list) ? ReadBoundedNumber(list, 0, INT32_MAX, declared) : NumberRead::End;
    if (head == NumberRead::OutOfRange) {
        // The count is only compared with what was read: the records still load.
        DebugLog("SClass.dat: record count out of range, not compared\n");
        // With 0 declared, the short-file test after the loop cannot fire.
        declared = 0;
    }
    if (head != NumberRead::Ok && head != NumberRead::OutOfRange) {
        DebugLog("SClass.dat: header incomplete (%s)\n", host::NumberReadText(head));
    } else {
        for (;;) {
            int64_t number = 0, n = 0, group = 0, sub = 0, level = 0;
            char name[64];
            const NumberRead first = ReadBoundedNumber(list, 0, INT32_MAX, number);
            if (first == NumberRead::End)
                break;
            // Everything starts as End, so a step skipped because an earlier one failed counts as
            // failed too, and the record ends up malformed.
            NumberRead index = NumberRead::End,
                       fields[3] = {NumberRead::End, NumberRead::End, NumberRead::End};
            bool named = false;
            if (first == NumberRead::Ok)
                index = ReadBoundedNumber(list, INT64_MIN, INT64_MAX, n);
            if (index != NumberRead::End && index != NumberRead::NotNumber)
                named = host::ReadWord(list, name, sizeof name);
            if (named) {
                // The limits match the widths packed into kindFlags: 3 bits for group, 5 for sub
                // and 8 for level.
                fields[0] = ReadBoundedNumber(list, 0, 7, group);
                fields[1] = ReadBoundedNumber(list, 0, 31, sub);
                fields[2] = ReadBoundedNumber(list, 0, 255, level);
            }
            // An out-of-range number still leaves the record whole, so it can be skipped and
            // reading goes on. Anything else means the place in the list is lost, and the loop
            // stops.
            bool whole = named;
            for (NumberRead f : fields)
                whole = whole && (f == NumberRead::Ok || f == NumberRead::OutOfRange);
            if (!whole) {
                DebugLog("SClass.dat: record after %d malformed\n", records);
                break;
            }
            ++recordsRead;
            const bool inCatalogue =
                index == NumberRead::Ok && n >= 0 && n < FirstOtherKind - FirstCatalogueKind;
            bool valuesFit = true;
            for (NumberRead f : fields)
                valuesFit = valuesFit && f == NumberRead::Ok;
            if (!inCatalogue || !valuesFit) {
                // Read its pictures so the pack stays in step, but keep them out of the tables.
                if (!inCatalogue)
                    DebugLog("SClass.dat: record %lld index outside the catalogue\n",
                             static_cast<long long>(number));
                else
                    DebugLog("SClass.dat: record %lld group, sub-group or level out of range\n",
                             static_cast<long long>(number));
                // Kind -1 is outside the table, so the record's four pictures, one per rotation,
                // are read and dropped.
                LoadUnitSprites(pack, -1, 0, 4);
                continue;
            }
            if (given[n])
                DebugLog(
                    "SClass.dat: record %lld gives index %lld again: its pictures replace the earlier ones\n",
                    static_cast<long long>(number), static_cast<long long>(n));
            given[n] = true;
            const int kind = FirstCatalogueKind + static_cast<int>(n);
            for (int r = 0; r < 4; ++r)
                LoadUnitSprites(pack, kind, r, 1);
            // Indexed by n, not by kind; BuildVariantTable adds FirstCatalogueKind back. Group 2,
            // sub 3, level 5 gives 2 + 24 + 1280 = 1306.
            kindFlags[n] = static_cast<uint16_t>(group | (sub << 3) | (level << 8));
            // Set only for accepted records, and to the number written in the list rather than a
            // tally. BuildVariantTable takes it as the count of flags to scan.
            records = static_cast<int>(number);
        }
        if (recordsRead < declared)
            DebugLog("SClass.dat: short file, %d of %lld records\n", recordsRead,
                     static_cast<long long>(declared));
    }
    loadedCount = LoadModules();
    std::fclose(list);
    if (pack)
        std::fclose(pack);
    BuildVariantTable(records);
    LoadOtherUnits();
}

// Returns the kind of the last record loaded, not the highest kind or a tally; 0 means none was.
// Without a pack, the pictures come from separate bitmap files instead.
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
            int64_t number = 0, codes[4] = {};
            char name[64];
            const NumberRead first = ReadBoundedNumber(list, INT64_MIN, INT64_MAX, number);
            if (first == NumberRead::End) {
                // Allowed, but a whole list ends with its closing record.
                DebugLog("Module1.lst: ends after kind %d without its closing record\n", last);
                break;
            }
            if (first == NumberRead::Ok && number < 1) {
                // The closing record is "0 END"; any other kind below 1 cuts the list short.
                char word[8] = {};
                if (number != 0 || !host::ReadWord(list, word, sizeof word) || std::strcmp(word, "END") != 0)
                    DebugLog("Module1.lst: kind %lld after kind %d ends the list early\n",
                             static_cast<long long>(number), last);
                break;
            }
            bool whole = first == NumberRead::Ok && host::ReadWord(list, name, sizeof name);
            for (int r = 0; whole && r < 4; ++r) {
                const NumberRead code = ReadBoundedNumber(list, INT64_MIN, INT64_MAX, codes[r]);
                if (code == NumberRead::OutOfRange)
                    codes[r] = INT64_MIN; // beyond 64 bits: refused below like any code outside 0..99
                whole = code == NumberRead::Ok || code == NumberRead::OutOfRange;
            }
            if (!whole) {
                DebugLog("Module1.lst: record after kind %d malformed\n", last);
                break;
            }
            if (number >= KindCount) {
                DebugLog("Module1.lst: kind %lld outside the catalogue\n", static_cast<long long>(number));
                break; // its pictures cannot be told apart from the next record's
            }
            const int kind = static_cast<int>(number);
            if (kind <= last)
                DebugLog("Module1.lst: kind %d after kind %d: the list is out of order\n", kind, last);
            size_t length = std::strlen(name);
            // A trailing asterisk says the kind has masks. It is cut off because the name goes
            // into the bitmap paths below.
            const bool hasMasks = length > 0 && name[length - 1] == '*';
            if (hasMasks)
                name[--length] = 0;
            for (int r = 0; r < 4; ++r) {
                const int64_t c = codes[r];
                // The units digit s names the rotation, from 1, whose sprite is shown; the tens
                // digit m chooses the mask. At r = 2, code 91 gives s = 1 and m = 9: the sprite of
                // rotation 0 with the blank mask. Code 3 gives s = 3 and m = 0: a sprite of its
                // own, used as its mask too.
                const int s = static_cast<int>(c % 10), m = static_cast<int>(c / 10);
                // What an earlier record of the same kind (or another list) left here goes first.
                ClearEntry(*this, kind, r);
                if (c < 0 || c > 99 || s < 1 || s > r + 1) {
                    // Another kind's entry would be read: this rotation shows nothing.
                    DebugLog("Module1.lst: kind %d rotation %d code %lld refused\n", kind, r,
                             static_cast<long long>(c));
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
                    // Borrowed without an ownership bit. s is at most r here, so the source
                    // rotation was handled earlier in this record; if it stayed empty, null is
                    // copied.
                    sprites[kind][r] = sprites[kind][s - 1];
                }
                if (!hasMasks)
                    continue;
                if (m == 0) {
                    masks[kind][r] = sprites[kind][r];
                } else if (m == 9) {
                    // The pointer is copied now, so BlankMaskSprite must be set before the load
                    // for these entries to show it. No OwnMask bit is set, as many entries may
                    // share it.
                    masks[kind][r] = BlankMaskSprite;
                } else {
                    if (maskPack) {
                        masks[kind][r] = ReadSprite(maskPack);
                    } else {
                        char path[160];
                        // The file number is s, the rotation the sprite comes from, not r + 1:
                        // code 21 at r = 2 opens the mask numbered 01.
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
    // The pack has no list beside it, so this order of kinds, then rotations, alone decides where
    // each picture goes.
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
    // Lets LoadSingleUnits run again. kindFlags and variantTable keep their contents.
    loadedCount = 0;
}

namespace {

// Accepts just the groups and sub-groups that have one of the nine rows of variantTable, and
// levels from 1, since column 0 serves another purpose.
bool ValidFlag(uint16_t w) {
    const int g = w & 7, s = (w >> 3) & 31, level = w >> 8;
    return g >= 1 && g <= 3 && s >= 1 && s <= 3 && level >= 1;
}

} // namespace

// Fills the nine rows in a single pass over kindFlags, so valid flags must be sorted by group,
// sub-group and level. A flag that belongs before the point already reached is never matched, and
// the scan stays on it for all later rows.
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
            // Column 0 holds the kind at which the scan stands when the row begins, even if that
            // kind belongs to a later row; once the flags are used up it is one past the last
            // scanned.
            row[0] = static_cast<int16_t>(i + FirstCatalogueKind);
            for (int level = 1; level <= 255; ++level) {
                if (i < n && (w & 7) == g + 1 && ((w >> 3) & 31) == s + 1 && (w >> 8) == level) {
                    prev = i + FirstCatalogueKind;
                    // Takes the whole run of equal flags and leaves its last kind in prev. Invalid
                    // flags are stepped over without ending the run; a different valid flag ends
                    // it and becomes the next to match.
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
                // Levels without kinds repeat the last kind of the nearest lower level, or -1 if
                // there is none. With F for FirstCatalogueKind and a row whose flags 0 to 2 have
                // levels 1, 1 and 3, columns 1 and 2 hold F + 1, and columns 3 to 255 hold F + 2.
                row[level] = static_cast<int16_t>(prev);
            }
        }
}
