// The fixed information record of a building type: what it is, what it costs and what it adds to the
// city, with the three name tables its text form is read against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
struct BuildingInfo {
    uint8_t type;
    char name[64];
    uint8_t category; // 0..15, kCategoryNames
    uint8_t zone;     // 0..4, kZoneNames
    uint8_t grade;    // 0..3, kGradeNames
    uint16_t capacity;
    uint16_t cost;
    uint16_t upkeep;
};
#pragma pack(pop)
static_assert(sizeof(BuildingInfo) == 74, "the record stored in building and city files");

// Masks of GetInfo and SetInfo.
enum BuildingInfoField : int {
    kInfoType = 1,
    kInfoName = 2,
    kInfoCategory = 4,
    kInfoZone = 8,
    kInfoGrade = 16,
    kInfoCapacity = 32,
    kInfoCost = 64,
    kInfoUpkeep = 128,
    kInfoAll = 255,
};

enum BuildingCategory : uint8_t {
    kCategoryOther = 0,
    kCategorySchool = 1,
    kCategoryLibrary = 2,
    kCategoryHospital = 3,
    kCategoryPolice = 4,
    kCategoryFire = 5,
    kCategoryLeisure = 6,
    kCategoryReligion = 7,
    kCategoryBusStop = 8,
    kCategoryTrainStation = 9,
    kCategoryRapidStation = 10,
    kCategoryAirport = 11,
    kCategoryUniversity = 12,
    kCategoryMedicalCentre = 13,
    kCategoryCivicCentre = 14,
    kCategoryCapital = 15,
};

extern const char* const kCategoryNames[16];
extern const char* const kZoneNames[5];
extern const char* const kGradeNames[4];

// Copies the fields chosen by the mask (the name with its terminator); the others are left alone.
void CopyInfoFields(BuildingInfo* to, const BuildingInfo& from, int mask);

// The record as stored: field by field, little-endian, 74 bytes.
void PackBuildingInfo(const BuildingInfo& info, uint8_t out[74]);
void UnpackBuildingInfo(const uint8_t in[74], BuildingInfo* info);
bool ReadBuildingInfo(std::FILE* file, BuildingInfo* info);
bool WriteBuildingInfo(std::FILE* file, const BuildingInfo& info);

// The text block after the keyword "infoblock" or "infoblock2" of ".bbt" and ".mdl" files. Answers 1
// when the keyword starts with "infoblock" and the block was read; 0 when the keyword is another word
// (nothing read) and -1 when the block is cut short (logged; the fields read so far are kept). A zone
// word not in the list gives `unknownZone`; other unknown words give 0.
int ReadInfoBlock(std::FILE* file, const char* keyword, BuildingInfo* info, uint8_t unknownZone = 0);

// The length of the longest run of whole Big5 characters of `text` within `limit` bytes (a byte above
// 160 starts a two-byte character), so that a cut never keeps half a character.
size_t Big5Fit(const char* text, size_t length, size_t limit);
