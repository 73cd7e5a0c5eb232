/*
 * Gives each operation of a way a harmless default, so a way type overrides only what it supports.
 * Drawing, placing and removing do nothing, and queries answer with fixed values.
 */
#include "world/units/WayTypeBase.h"

int32_t WayTypeBase::Draw(int, int, int, uint32_t, uint32_t, int, int, uintptr_t) {
    return 0;
}
void WayTypeBase::PlaceOnMap(uint32_t, uint32_t, SectionUnitClass*, SectionUnitClass*, uintptr_t) {}
int WayTypeBase::PlaceCell(int, int, SectionUnitClass*, SectionUnitClass*) {
    return 0;
}
void WayTypeBase::RemoveFromMap(uint32_t, uint32_t, UnitBaseClass*, int) {}
void WayTypeBase::RemoveCell(int, int, UnitBaseClass*) {}
int WayTypeBase::IsPlaceable(int, int, int) {
    return 1;
}
SectionUnitClass* WayTypeBase::FindMergeable(uint32_t, uint32_t, int, SectionUnitClass*) {
    return nullptr;
}
int WayTypeBase::CheckBuild(int, int, int, int, int, int, int) {
    return 236;
}
int WayTypeBase::LaneIndexAt(int, int, int, int, int, int, int, int) {
    return 0;
}
// Agrees with LaneIndexAt: the single lane has index 0.
int WayTypeBase::LaneCount(int, int, int, int, int) {
    return 1;
}
int WayTypeBase::IsRoad() {
    return 0;
}
// Does not look at the kind field: a base object made with kRailway answers 0 here, while
// IsRailKind answers true.
int WayTypeBase::IsRail() {
    return 0;
}
int WayTypeBase::IsHighSpeed() {
    return 0;
}
void WayTypeBase::LinkUnitTracks(SectionUnitClass*, SectionUnitClass*, SectionUnitClass*) {}
// -1 cannot be mistaken for lane index 0.
int WayTypeBase::EndIndexOf(int, int, int, const SectionUnitClass*) {
    return -1;
}
bool WayTypeBase::CanMakeTrack() {
    return false;
}
// Goes with CanMakeTrack: a way that answers true there has to override this as well.
Track* WayTypeBase::NewTrack() {
    return nullptr;
}
void WayTypeBase::LayTrack(Track*, uint32_t, uint32_t, int, int, int) {}
void WayTypeBase::DeleteTrack(Track*) {}
int WayTypeBase::TrackDirType(const Track*) {
    return 5;
}
