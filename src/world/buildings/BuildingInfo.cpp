/*
 * Turns building information records into their stored bytes and back, and reads the text form
 * used in building files. ReadInfoBlock takes the type number, the name line, three words and the
 * amounts in that order, and LookUp turns the words into table indexes. Big5Fit keeps a shortened
 * name from ending in half a character.
 */
#include "world/buildings/BuildingInfo.h"

#include "platform/DebugLog.h"

#include <cstring>
#include <strings.h>

// The position of a word is the number stored in records, and must stay in step with
// BuildingCategory, so reordering the table would change the meaning of existing files.
const char* const kCategoryNames[16] = {"其它", "學校",     "圖書館",   "醫院",    "警察局", "消防隊",
                                        "休閒", "宗教",     "公車站",   "火車站",  "捷運站", "機場",
                                        "大學", "醫學中心", "市政中心", "首都特區"};
const char* const kZoneNames[5] = {"其它", "工業", "商業", "住宅", "自定"};
const char* const kGradeNames[4] = {"其它", "初級", "中級", "高級"};

namespace {

// Compares without regard to ASCII case; a word missing from the table gives the caller's
// fallback.
template <size_t N> uint8_t LookUp(const char* word, const char* const (&table)[N], uint8_t unknown = 0) {
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(word, table[i]) == 0)
            return static_cast<uint8_t>(i);
    return unknown;
}

// Low byte first whatever the machine's own order: 300 is stored as 44, 1.
void Put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t Get16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// The name is the rest of the current line: blanks and control characters before it are skipped (the
// line break after the type number among them), then up to 63 bytes of whole characters until a
// control character.
bool ReadNameLine(std::FILE* file, char* name) {
    int c;
    do
        c = std::fgetc(file);
    while (c != EOF && static_cast<unsigned char>(c) <= 32);
    if (c == EOF)
        return false;
    char line[128];
    size_t n = 0;
    while (c != EOF && static_cast<unsigned char>(c) >= 32) {
        // Bytes beyond the buffer are still read, so the next scan starts after the name and not
        // inside it.
        if (n < sizeof(line))
            line[n++] = static_cast<char>(c);
        c = std::fgetc(file);
    }
    n = Big5Fit(line, n, 63);
    std::memcpy(name, line, n);
    name[n] = 0;
    return true;
}

} // namespace

// Each mask bit acts by itself. The name's last byte is forced to zero, so the copy is terminated
// even if the source was not.
void CopyInfoFields(BuildingInfo* to, const BuildingInfo& from, int mask) {
    if (mask & kInfoType)
        to->type = from.type;
    if (mask & kInfoName) {
        std::memcpy(to->name, from.name, sizeof(to->name));
        to->name[sizeof(to->name) - 1] = 0;
    }
    if (mask & kInfoCategory)
        to->category = from.category;
    if (mask & kInfoZone)
        to->zone = from.zone;
    if (mask & kInfoGrade)
        to->grade = from.grade;
    if (mask & kInfoCapacity)
        to->capacity = from.capacity;
    if (mask & kInfoCost)
        to->cost = from.cost;
    if (mask & kInfoUpkeep)
        to->upkeep = from.upkeep;
}

void PackBuildingInfo(const BuildingInfo& info, uint8_t out[74]) {
    out[0] = info.type;
    std::memcpy(out + 1, info.name, 64);
    out[65] = info.category;
    out[66] = info.zone;
    out[67] = info.grade;
    Put16(out + 68, info.capacity);
    Put16(out + 70, info.cost);
    Put16(out + 72, info.upkeep);
}

void UnpackBuildingInfo(const uint8_t in[74], BuildingInfo* info) {
    info->type = in[0];
    std::memcpy(info->name, in + 1, 64);
    info->name[63] = 0; // a name without its terminator stops at the record's end
    info->category = in[65];
    info->zone = in[66];
    info->grade = in[67];
    info->capacity = Get16(in + 68);
    info->cost = Get16(in + 70);
    info->upkeep = Get16(in + 72);
}

// A short read leaves the record untouched, because unpacking starts only with all 74 bytes at
// hand.
bool ReadBuildingInfo(std::FILE* file, BuildingInfo* info) {
    uint8_t bytes[74];
    if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes))
        return false;
    UnpackBuildingInfo(bytes, info);
    return true;
}

bool WriteBuildingInfo(std::FILE* file, const BuildingInfo& info) {
    uint8_t bytes[74];
    PackBuildingInfo(info, bytes);
    return std::fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
}

// With a limit of 3, two double-byte characters give 2: the second would end at 4. A lead byte
// that is the last byte of the text counts as one, so the result stays within the length.
size_t Big5Fit(const char* text, size_t length, size_t limit) {
    size_t i = 0;
    while (i < length && i < limit) {
        const size_t width = static_cast<unsigned char>(text[i]) > 160 && i + 1 < length ? 2 : 1;
        if (i + width > limit)
            break;
        i += width;
    }
    return i;
}

int ReadInfoBlock(std::FILE* file, const char* keyword, BuildingInfo* info, uint8_t unknownZone) {
    if (!keyword || std::strncmp(keyword, "infoblock", 9) != 0)
        return 0;
    // Only the exact word "infoblock2" brings cost and upkeep; otherwise both keep what the caller
    // had in them.
    const bool withCosts = std::strcmp(keyword, "infoblock2") == 0;
    int type = 0;
    char word[3][64];
    if (std::fscanf(file, "%d", &type) != 1 || !ReadNameLine(file, info->name)) {
        DebugLog("InfoBlock cut short\n");
        return -1;
    }
    // Only the low eight bits are kept, so 257 becomes 1.
    info->type = static_cast<uint8_t>(type);
    if (std::fscanf(file, "%63s %63s %63s %hu", word[0], word[1], word[2], &info->capacity) != 4) {
        DebugLog("InfoBlock cut short[%s]\n", info->name);
        return -1;
    }
    info->category = LookUp(word[0], kCategoryNames);
    info->zone = LookUp(word[1], kZoneNames, unknownZone);
    info->grade = LookUp(word[2], kGradeNames);
    if (withCosts && std::fscanf(file, "%hu %hu", &info->cost, &info->upkeep) != 2) {
        DebugLog("InfoBlock cut short[%s]\n", info->name);
        return -1;
    }
    return 1;
}
