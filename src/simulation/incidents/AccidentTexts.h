// The incident texts 2201-2236 of the string table, kept as copies from the start of a game screen to
// its end (2210 has none).
#pragma once

constexpr unsigned kFirstAccidentText = 2201;
constexpr unsigned kLastAccidentText = 2236;

void LoadAccidentTexts();
void FreeAccidentTexts();
// The text of an id in range, or "" when it is not loaded.
const char* AccidentText(unsigned id);
