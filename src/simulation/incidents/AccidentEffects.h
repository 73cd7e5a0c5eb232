// The pictures of incidents on the map: a chain of effect units over the cells an incident covers,
// each cell marked while a unit of some chain stands on it, and the seven animated sheets they play.
// What may burn is decided here too, cell by cell.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class DUnitBaseClass;
struct FootprintSprite;
class ImagePack;

// Effect kinds: 0 fire, 1 fire being fought, 2 a drill, 3 a car wreck, 4 disease, 5 crime.
constexpr int kEffectKinds = 6;

// The chain extended by the units made over (x, y) (and, for kinds 0-2, over the whole area of the
// building, station or airport standing there); answers the new head, or none when nothing was
// made (no sprite, the cell off the map or already marked).
DUnitBaseClass* CreateAccidentEffects(int x, int y, int kind, DUnitBaseClass* chain);
// Every unit of the chain stops (at once, or after playing out), its cells unmarked; the invisible
// ones go at once.
void EndAccidentEffects(DUnitBaseClass* chain, int atOnce);
int CountEffects(const DUnitBaseClass* chain);
// The cells the chain's units stand on, head first.
std::vector<std::pair<int, int>> EffectCells(const DUnitBaseClass* chain);
// The sheet of an effect kind (kinds 1 and 2 choose one of two at random); none above 5.
FootprintSprite* GetEffectSprite(int kind);
// The seven sheets from the map sprites the game screen loaded.
void SetAccidentSprites();
void ClearAccidentSprites();

// 0 the cell cannot burn, 1 an ordinary building or a single-unit piece, 2 a public building.
uint8_t CanFireStart(int x, int y);
// 1 where a crime may happen: a building or a single-unit piece.
int CanCrimeStart(int x, int y);
// 1 where an epidemic may break out: an object or a single-unit piece on residential land.
int CanEpidemicStart(int x, int y);
// Whether the cell carries the incident mark.
bool HasEffectMark(int x, int y);
