// The thirteen options, kept in the registry of the current user and read once at start.
#pragma once

#include <cstdint>

extern int32_t WeatherFlag;
extern int32_t FireWorkFlag;
extern int32_t ShowScoreFlag;
extern int32_t PreRangeFlag;
extern int32_t UnitNameFlag;
extern int32_t ScrollStep;
extern int32_t DescriptionFlag;
extern int32_t SoundVolume; // 0..100
extern int32_t MusicVolume; // 0..100
extern int32_t SoundSwitch;
extern int32_t MusicSwitch;
extern int32_t Resolution; // 0 = 1024x768, 1 = 800x600
extern int32_t AccidentFlag;

// The defaults of the first twelve; AccidentFlag's is its initial value.
extern const int32_t OptionDefaults[12];

// Copies OptionDefaults into the first twelve globals.
void CopyOptionDefaults();
// Reads the options, or on a first run (no key) creates the key and stores the defaults.
void CheckRegistry();
// Reads every stored value into its global; a missing or short value keeps the global. A Resolution other
// than 0 or 1 becomes 1 and the volumes are kept within 0..100, so a damaged value cannot stop the display
// or overdrive the sound; a ScrollStep outside 1..5 and a switch other than 0 or 1 take their default.
// Each value replaced is logged.
void OpenOption();
// Writes the thirteen values.
void SaveOption();
