/*
 * Holds the game's options as globals and moves them to and from one registry key of the current
 * user. The Options table pairs each registry name with its global, and both reading and writing
 * walk it, so the two stay in step. CheckRegistry is the entry at start: it reads an existing key,
 * or creates one and stores the defaults. Values are checked after reading, not before saving.
 */
#include "shell/Options.h"

#include "host/Registry.h"
#include "platform/DebugLog.h"

#include <cstdio>
#include <iterator>

// These initial values count: OpenOption leaves a global alone when the registry has no usable
// value for it.
int32_t WeatherFlag = 1;
int32_t FireWorkFlag = 1;
int32_t ShowScoreFlag = 1;
int32_t PreRangeFlag = 1;
int32_t UnitNameFlag = 1;
int32_t ScrollStep = 2;
int32_t DescriptionFlag = 1;
int32_t SoundVolume = 85;
int32_t MusicVolume = 96;
int32_t SoundSwitch = 1;
int32_t MusicSwitch = 1;
int32_t Resolution = 1;
int32_t AccidentFlag = 1;

// Parallel to the first twelve rows of Options: index 5 is ScrollStep's 2, indexes 7 and 8 the
// volumes 85 and 96. Reordering one table means reordering the other.
const int32_t OptionDefaults[12] = {1, 1, 1, 1, 1, 2, 1, 85, 96, 1, 1, 1};

namespace {

const char* const OptionRoot = "Software\\Orrinmark Co., Ltd\\Zorvane Vanteo";
const char* const OptionSubkey = "OptionSet";

struct OptionValue {
    const char* name;
    int32_t* global;
};

// In the order they are read and written.
const OptionValue Options[13] = {
    {"WeatherFlag", &WeatherFlag},         {"FireWorkFlag", &FireWorkFlag}, {"ShowScoreFlag", &ShowScoreFlag},
    {"PreRangeFlag", &PreRangeFlag},       {"UnitNameFlag", &UnitNameFlag}, {"ScrollStep", &ScrollStep},
    {"DescriptionFlag", &DescriptionFlag}, {"SoundVolume", &SoundVolume},   {"MusicVolume", &MusicVolume},
    {"SoundSwitch", &SoundSwitch},         {"MusicSwitch", &MusicSwitch},   {"Resolution", &Resolution},
    {"AccidentFlag", &AccidentFlag},
};

constexpr int32_t kScrollStepLow = 1, kScrollStepHigh = 5;

// Taking the array by reference keeps sizeof path at 128 rather than the size of a pointer.
void KeyPath(char (&path)[128]) {
    std::snprintf(path, sizeof path, "%s\\%s", OptionRoot, OptionSubkey);
}

// Both limits are allowed values. The replacement is used as given, so the caller must pass one
// that lies within them.
void KeepWithin(const char* name, int32_t& value, int32_t low, int32_t high, int32_t replacement) {
    if (value >= low && value <= high)
        return;
    DebugLog("Option %s out of range (%d): %d used\n", name, value, replacement);
    value = replacement;
}

} // namespace

void CopyOptionDefaults() {
    // Stops at twelve because OptionDefaults has no entry for the thirteenth row; AccidentFlag
    // keeps whatever it holds.
    for (int i = 0; i < 12; ++i)
        *Options[i].global = OptionDefaults[i];
}

void OpenOption() {
    char path[128];
    KeyPath(path);
    HKEY key = nullptr;
    // When the key cannot be opened, the globals stay as they are and the range checks below are
    // skipped too.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        DebugLog("OpenError[%s]...", path);
        return;
    }
    for (const OptionValue& option : Options) {
        BYTE bytes[4];
        // The query overwrites size, so it is set afresh for each option. A value longer than four
        // bytes fails the query and a shorter one fails the size test; both leave the global
        // alone.
        DWORD size = sizeof bytes;
        DWORD type = 0;
        if (RegQueryValueExA(key, option.name, nullptr, &type, bytes, &size) != ERROR_SUCCESS || size != 4)
            continue;
        *option.global = static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 |
                                              uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
        // The row number is the distance from the table's start. Row 12, AccidentFlag, lies past
        // the defaults and falls back to 1.
        const size_t i = static_cast<size_t>(&option - Options);
        const int32_t fallback = i < std::size(OptionDefaults) ? OptionDefaults[i] : 1;
        int32_t* g = option.global;
        // The global's address tells which rule applies: a stored ScrollStep of 9 becomes 2, a
        // switch holding 7 becomes 1. Volumes and Resolution wait until after the loop.
        if (g == &ScrollStep) // the slider's range: a larger step would skip past the map's edge
            KeepWithin(option.name, *g, kScrollStepLow, kScrollStepHigh, fallback);
        else if (g != &SoundVolume && g != &MusicVolume && g != &Resolution) // the switches: on or off
            KeepWithin(option.name, *g, 0, 1, fallback);
    }
    // Logged before the last three checks, so Resolution and the volumes appear here as they were
    // read.
    DebugLog("Value[%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d]...", WeatherFlag, FireWorkFlag, ShowScoreFlag,
             PreRangeFlag, UnitNameFlag, ScrollStep, DescriptionFlag, SoundVolume, MusicVolume, SoundSwitch,
             MusicSwitch, Resolution);
    RegCloseKey(key);
    // The range passed below is just 1..1 and would turn a valid 0 into 1, hence the test in
    // front.
    if (Resolution != 0 && Resolution != 1)
        KeepWithin("Resolution", Resolution, 1, 1, 1); // only the two display modes exist
    // The replacement is the nearer limit, not the default: -5 becomes 0 and 130 becomes 100.
    KeepWithin("SoundVolume", SoundVolume, 0, 100, SoundVolume < 0 ? 0 : 100);
    KeepWithin("MusicVolume", MusicVolume, 0, 100, MusicVolume < 0 ? 0 : 100);
}

void SaveOption() {
    char path[128];
    KeyPath(path);
    HKEY key = nullptr;
    // Opens the key but does not create it; without one nothing is saved. CheckRegistry creates it
    // before its own call.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    for (const OptionValue& option : Options) {
        uint32_t v = static_cast<uint32_t>(*option.global);
        // Lowest byte first, the order OpenOption puts together again: 85 is stored as 55 00 00 00
        // in hexadecimal.
        BYTE bytes[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        RegSetValueExA(key, option.name, 0, REG_BINARY, bytes, sizeof bytes);
    }
    RegCloseKey(key);
}

void CheckRegistry() {
    char path[128];
    KeyPath(path);
    DebugLog("CheckRegistry...");
    DebugLog("OpenOption[%s]...", path);
    HKEY key = nullptr;
    // This only tests whether the key exists; OpenOption opens it again for itself.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        OpenOption();
        DebugLog("OK\n");
        return;
    }
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, " ", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, &disposition) == ERROR_SUCCESS)
        RegCloseKey(key);
    // Runs even if the key could not be created: the defaults then hold in memory and SaveOption
    // returns without writing.
    CopyOptionDefaults();
    SaveOption();
    DebugLog("FirstOK\n");
}
