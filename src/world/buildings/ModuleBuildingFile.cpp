/*
 * Reads and writes the text form of a module building: a header, sizes, floors of cells, an
 * optional information block and a surface of ground values. Read fills the object strictly in
 * file order, because each section's length depends on the sizes before it, and the caller's rules
 * decide the limits and whether an early end is fatal. Write emits the same order with the two
 * token encoders, whose words Read hands to DecodeModuleToken and DecodeSurfaceToken. A refused
 * Read can leave the object partly filled, so its contents count only after true.
 */
#include "world/buildings/ModuleBuildingFile.h"

#include "platform/DebugLog.h"
#include "world/buildings/ModuleBuilding.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// End means no word was left, Bad that a word was there but unusable. Read needs the difference:
// past the sizes, End may be forgiven by keepWhenCut, while Bad always refuses.
enum class Got { Ok, End, Bad };

// One blank-separated word as a decimal number within [low, high]; a word that is no number, or one
// outside the range, is Bad (it is consumed either way).
Got ReadNumber(std::FILE* file, long low, long high, long* value) {
    char word[32];
    if (std::fscanf(file, "%31s", word) != 1)
        return Got::End;
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would make
    // a good number Bad.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word, &end, 10);
    // *value is written on Ok only, so callers preset it and may use the preset after End. "12a"
    // fails because end stops at the a.
    if (end == word || *end != 0 || errno == ERANGE || v < low || v > high)
        return Got::Bad;
    *value = v;
    return Got::Ok;
}

// An index beyond the table falls back to its first word instead of reading past the end.
template <size_t N> const char* WordOf(const char* const (&table)[N], uint8_t index) {
    return table[index < N ? index : 0];
}

} // namespace

// Sets the dimensions and zeroes every array to match, dropping earlier contents; the base height
// and the information record are left alone.
void ModuleBuildingFile::Resize(int32_t x, int32_t y, int32_t f) {
    X = x;
    Y = y;
    F = f;
    // Widened before multiplying, so the product is not computed in 32-bit int where size_t is
    // larger.
    cells.assign(static_cast<size_t>(x) * y * f, 0);
    height.assign(f, 0);
    offsetX.assign(f, 0);
    offsetY.assign(f, 0);
    ground.assign(static_cast<size_t>(x) * y, 0);
}

// Packs bits 5 and up as three decimal digits and the low five bits into one byte from 0x80 to
// 0xF3, which cannot be a blank. Cell 3209 is 100 * 32 + 2 * 4 + 1, giving "100" and 0xA1.
void EncodeModuleToken(uint16_t cell, char out[6]) {
    const int id = (cell >> 5) % 1000;
    out[0] = static_cast<char>('0' + id / 100);
    out[1] = static_cast<char>('0' + id / 10 % 10);
    out[2] = static_cast<char>('0' + id % 10);
    out[3] = static_cast<char>(0x80 + ((cell >> 2) & 7) * 16 + (cell & 3));
    out[4] = ' ';
    out[5] = 0;
}

// Five digits, a blank and the terminator fill the seven bytes exactly. 14627 has the fields 3, 2,
// 1 and 7 from the low bits up and becomes "32107 ".
void EncodeSurfaceToken(uint16_t g, char out[7]) {
    // Each field keeps its digit count, so that a value the editor never makes still leaves a token the
    // readers split the same way (they take the fields modulo 10 and 100).
    std::snprintf(out, 7, "%01d%01d%01d%02d ", (g & 15) % 10, ((g >> 4) & 15) % 10, (g >> 8) & 7,
                  (g >> 11) & 31);
}

bool ModuleBuildingFile::Read(std::FILE* file, const char* path, const Rules& rules) {
    const char* who = rules.who;
    char word[256];
    for (int i = 0; i < 5; ++i)
        if (std::fscanf(file, "%255s", word) != 1) {
            DebugLog("%s refused[%s]: header cut short\n", who, path);
            return false;
        }
    // word still holds the fifth header word here; the other four are read but not checked.
    version = std::strcmp(word, kVersion2Word) == 0 ? 2 : 1;
    // Without honourVersion each floor line must carry offsets; with it, only version 2 does, and
    // other floors have a height alone.
    const bool offsets = !rules.honourVersion || version == 2;
    long size[4] = {};
    for (int i = 0; i < 4; ++i) {
        // The first three sizes get a loose range so that a wrong one reaches the check below and
        // is logged with its value; the fourth, the base height, may be any 32-bit number,
        // negative included.
        const Got got =
            ReadNumber(file, i == 3 ? INT32_MIN : -1000000, i == 3 ? INT32_MAX : 1000000, &size[i]);
        if (got != Got::Ok) {
            DebugLog("%s refused[%s]: sizes cut short\n", who, path);
            return false;
        }
    }
    if (size[0] < 1 || size[1] < 1 || size[0] > rules.maxX || size[1] > rules.maxY || size[2] < 1 ||
        size[2] > rules.maxFloors) {
        DebugLog("%s refused[%s]: %ld x %ld cells, %ld floors\n", who, path, size[0], size[1], size[2]);
        return false;
    }
    // Must follow the size check, which bounds the allocation. The zeros it lays down are what
    // "stays empty" means when a kept description ends early.
    Resize(static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1]), static_cast<int32_t>(size[2]));
    baseHeight = static_cast<int32_t>(size[3]);
    hasInfo = hasSurface = false;
    std::memset(&info, 0, sizeof(info));
    // A description that ends early: refused, or kept with what was read.
    auto cut = [&](const char* what) {
        // Read returns this answer directly, so true accepts the building as it stands.
        if (!rules.keepWhenCut) {
            DebugLog("%s refused[%s]: %s cut short\n", who, path, what);
            return false;
        }
        DebugLog("%s %s: %s cut short, the rest stays empty\n", who, path, what);
        return true;
    };
    char what[48];
    const int perFloor = X * Y;
    for (int f = 0; f < F; ++f) {
        for (int i = 0; i < perFloor; ++i) {
            if (std::fscanf(file, "%255s", word) != 1) {
                if (!rules.keepWhenCut) {
                    DebugLog("%s refused[%s]: cell %d of floor %d cut short\n", who, path, i, f);
                    return false;
                }
                std::snprintf(what, sizeof(what), "cells of floor %d", f);
                return cut(what);
            }
            // A malformed cell is refused even under keepWhenCut, which forgives only a file that
            // ends.
            if (std::strlen(word) > 7 ||
                !DecodeModuleToken(word, &cells[static_cast<size_t>(f) * perFloor + i])) {
                DebugLog("%s refused[%s]: cell %d of floor %d is \"%.8s\"\n", who, path, i, f, word);
                return false;
            }
        }
        long step = 0, xs = 0, ys = 0;
        Got got = ReadNumber(file, 0, 65535, &step);
        if (got == Got::Ok && offsets) {
            got = ReadNumber(file, 0, 65535, &xs);
            if (got == Got::Ok)
                got = ReadNumber(file, 0, 65535, &ys);
        }
        if (got == Got::End) {
            // step is 0 if the height itself was missing, otherwise the height read; an X offset
            // without its Y is dropped.
            height[f] = static_cast<uint16_t>(step);
            std::snprintf(what, sizeof(what), "floor %d line", f);
            return cut(what);
        }
        if (got == Got::Bad) {
            DebugLog("%s refused[%s]: floor %d line cut short or out of range\n", who, path, f);
            return false;
        }
        height[f] = static_cast<uint16_t>(step);
        offsetX[f] = static_cast<uint16_t>(xs);
        offsetY[f] = static_cast<uint16_t>(ys);
    }
    // Everything after the floors is optional, so ending here is success.
    if (!rules.readInfo || std::fscanf(file, "%255s", word) != 1)
        return true;
    // The information block, then the surface: a word that opens neither section is skipped, leaving
    // the record or the ground empty. A "surface" in the information block's place is still taken as
    // the surface, the form of a description written without a record.
    if (std::strncmp(word, "infoblock", 9) == 0) {
        hasInfo = true;
        if (ReadInfoBlock(file, word, &info, rules.unknownZone) < 0) {
            if (!rules.keepWhenCut) {
                DebugLog("%s refused[%s]: information block cut short\n", who, path);
                return false;
            }
            DebugLog("%s %s: information block cut short, the rest stays empty\n", who, path);
            return true;
        }
        if (std::fscanf(file, "%255s", word) != 1)
            return true;
    } else if (std::strcmp(word, "surface") != 0) {
        DebugLog("%s %s: \"%.40s\" is no information block, the record stays empty\n", who, path, word);
        if (std::fscanf(file, "%255s", word) != 1)
            return true;
    }
    if (std::strcmp(word, "surface") != 0) {
        DebugLog("%s %s: \"%.40s\" is no surface section, the ground stays empty\n", who, path, word);
        return true;
    }
    // Set before the values are read, so a surface cut short but kept still counts as present.
    hasSurface = true;
    for (int i = 0; i < perFloor; ++i) {
        long n = 0;
        // The full range of long is allowed, so only a word that is no number, or one that
        // overflows, is Bad.
        const Got got = ReadNumber(file, LONG_MIN, LONG_MAX, &n);
        if (got == Got::End) {
            if (!rules.keepWhenCut) {
                DebugLog("%s refused[%s]: surface cut short at %d\n", who, path, i);
                return false;
            }
            DebugLog("%s %s: surface ends at %d, the rest stays empty\n", who, path, i);
            return true;
        }
        if (got == Got::Bad) {
            DebugLog("%s refused[%s]: surface token %d is no number\n", who, path, i);
            return false;
        }
        ground[i] = DecodeSurfaceToken(n);
    }
    // The surface ends what is read; words after it are left unread.
    if (std::fscanf(file, "%255s", word) == 1)
        DebugLog("%s %s: \"%.40s\" after the surface is not read\n", who, path, word);
    return true;
}

// Once a write fails, ok stays false and the remaining output is skipped. Offsets are written for
// every floor, whatever version was read.
bool ModuleBuildingFile::Write(std::FILE* file) const {
    bool ok = std::fprintf(file, "%s\n%04d %04d %04d %04d\n", kHeader, X, Y, F, baseHeight) > 0;
    char token[8];
    for (int f = 0; f < F && ok; ++f) {
        for (int y = 0; y < Y && ok; ++y) {
            for (int x = 0; x < X; ++x) {
                EncodeModuleToken(Cell(f, x, y), token);
                ok = ok && std::fputs(token, file) >= 0;
            }
            ok = ok && std::fputc('\n', file) != EOF;
        }
        ok = ok && std::fprintf(file, "%03d %03d %03d\n", height[f], offsetX[f], offsetY[f]) > 0;
    }
    if (ok && hasInfo) {
        // The copy is terminated by force, since the record's name may fill its whole array and %s
        // would run on.
        char name[sizeof(info.name)];
        std::memcpy(name, info.name, sizeof(name));
        name[sizeof(name) - 1] = 0;
        // An empty name becomes "(null)" because a blank line would vanish for a reader that
        // splits on blanks, shifting the later fields.
        ok = std::fprintf(file, "infoblock2\n%d\n%s\n%s\n%s\n%s\n%d\n%d\n%d\n", info.type,
                          name[0] ? name : "(null)", WordOf(kCategoryNames, info.category),
                          WordOf(kZoneNames, info.zone), WordOf(kGradeNames, info.grade), info.capacity,
                          info.cost, info.upkeep) > 0;
    }
    // Written even without ground values, as zero tokens; with no information block it directly
    // follows the floors, a form Read accepts.
    ok = ok && std::fputs("surface\n", file) >= 0;
    for (int y = 0; y < Y && ok; ++y) {
        for (int x = 0; x < X; ++x) {
            EncodeSurfaceToken(ground.empty() ? 0 : ground[static_cast<size_t>(y) * X + x], token);
            ok = ok && std::fputs(token, file) >= 0;
        }
        ok = ok && std::fputc('\n', file) != EOF;
    }
    return ok && std::ferror(file) == 0;
}
