/*
 * Keeps the table that finds a connection kind by its byte, filled on construction and cleared on
 * destruction, and gives the interface neutral defaults.
 */
#include "world/units/ConnectionKindBase.h"

namespace {

// Constant-initialised, so kinds built before start-up find it ready.
ConnectionKindBase* kindsByByte[8] = {};

} // namespace

// A second kind of the same byte replaces the first; a byte outside 2..7 is kept but not
// registered.
ConnectionKindBase::ConnectionKindBase(uint8_t kind) : kind(kind) {
    if (kind >= kTerminal && kind <= kCrossing)
        kindsByByte[kind] = this;
}

ConnectionKindBase::~ConnectionKindBase() {
    // A kind already replaced must not clear its successor's slot.
    if (kind < 8 && kindsByByte[kind] == this)
        kindsByByte[kind] = nullptr;
}

ConnectionKindBase* ConnectionKindBase::ByKind(int kind) {
    return kind >= kTerminal && kind <= kCrossing ? kindsByByte[kind] : nullptr;
}

int32_t ConnectionKindBase::Draw(int, int, int, uint32_t, uint32_t, int, int) {
    return 0;
}
void ConnectionKindBase::Place(uint32_t, uint32_t, ConnectionUnitClass*) {}
void ConnectionKindBase::Remove(uint32_t, uint32_t, ConnectionUnitClass*) {}
int ConnectionKindBase::GetCellColour(int, int, ConnectionUnitClass*) {
    return 236;
}
UnitBaseClass* ConnectionKindBase::FindJoint(int, int, uint32_t*, uint32_t*) {
    return nullptr;
}
void ConnectionKindBase::BuildTracks(ConnectionUnitClass*, UnitBaseClass*, UnitBaseClass*, UnitBaseClass*) {}
int ConnectionKindBase::TracksNeeded() {
    return 0;
}
// Agrees with TracksNeeded above: a kind overriding neither needs 0 tracks and can have them.
bool ConnectionKindBase::CanMakeTracks(int count) {
    return count == 0;
}
void ConnectionKindBase::DeleteTrack(Track*) {}
int ConnectionKindBase::TrackCanPass(Track*) {
    return 0;
}
