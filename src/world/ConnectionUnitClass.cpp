#include "world/ConnectionUnitClass.h"

Pool ConnectionUnitPool(5000, sizeof(ConnectionUnitClass), alignof(ConnectionUnitClass));

ConnectionUnitClass::ConnectionUnitClass(int x, int y, int level) : UnitBaseClass(Connection, x, y) {
    this->level = static_cast<int8_t>(level);
}

void* ConnectionUnitClass::operator new(std::size_t) noexcept {
    return ConnectionUnitPool.New();
}

void ConnectionUnitClass::operator delete(void* record) noexcept {
    ConnectionUnitPool.Delete(record);
}

// The connection kinds give the height along a slope; until they exist the piece is level everywhere.
int ConnectionUnitClass::GetHeightAt(int, int, int) {
    return level;
}
