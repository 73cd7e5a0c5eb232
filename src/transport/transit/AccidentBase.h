// Incidents (fires, accidents, crimes, epidemics, earthquakes, drills) as every part of the city sees
// them: the cell, the responders still to be sent and those that arrived, whether the incident is
// over, and the chain of effect units that shows it. The incidents of the city model derive from
// this and fill its five operations; the dispatch of service vehicles reads and lowers the counts.
// Every live incident is listed in AccidentPool, oldest first.
#pragma once

#include <cstdint>
#include <vector>

class CarDUnitClass;
class DUnitBaseClass;

// Responder kinds as the dispatch asks for them.
constexpr uint8_t kResponderPolice = 1;
constexpr uint8_t kResponderFire = 2;
constexpr uint8_t kResponderAmbulance = 4;
// Incident types.
enum AccidentType : uint8_t {
    kFireAccident = 1,
    kCarAccident = 2,
    kCrimeAccident = 3,
    kEpidemicAccident = 4,
    kEarthquake = 5,
    kFireDrill = 6,
    kPoliceDrill = 7,
    kMedicalDrill = 8
};
// Incident types from this one on are drills: their vehicles may be called away.
constexpr uint8_t kFirstDrillType = kFireDrill;
// At most this many incidents stand at once.
constexpr int kAccidentPoolSize = 50;

class AccidentBase {
public:
    // Listed in AccidentPool with nothing needed, nothing arrived and no chain.
    AccidentBase(int x, int y, uint8_t type);
    // Lets every vehicle sent here go and takes the incident off the list.
    virtual ~AccidentBase();
    AccidentBase(const AccidentBase&) = delete;
    AccidentBase& operator=(const AccidentBase&) = delete;

    // The five operations of every incident type. The base starts nothing, counts an arrival by the
    // vehicle's class, finishes nothing and has nothing to tell (1: the strip entry may go).
    virtual int Start(uint32_t, uint32_t) { return 0; }
    virtual int OnArrive(uint32_t, CarDUnitClass* vehicle);
    virtual void Finish() {}
    virtual uint32_t Describe(uint32_t, uint32_t) { return 1; }

    // 1 when a responder of the kind is still to be sent, lowering its count; else 0.
    int TakeResponder(uint8_t kind);
    // Whether a responder of the kind is still to be sent.
    bool HasResponder(uint8_t kind) const;
    // The vehicles sent here go home or on to another incident, and the incident is over.
    void EndDispatch();
    // The cell packed as the messages carry it: x in the low, y in the high 16 bits.
    uint32_t Cell() const {
        return static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
    }
    int ArrivedTotal() const { return arrivedPolice + arrivedFire + arrivedMedical; }

    int16_t x = 0, y = 0;
    DUnitBaseClass* chain = nullptr;
    uint8_t type = 0;
    uint8_t finished = 0;
    // A fire's cells to cover until it finishes, an earthquake's magnitude; afterwards (types 2-4
    // from the start) the result: 0 handled well, 1 badly.
    uint8_t sizeOrResult = 0;
    uint8_t arrivedPolice = 0, arrivedFire = 0, arrivedMedical = 0;
    uint8_t neededPolice = 0, neededFire = 0, neededMedical = 0;
};

extern std::vector<AccidentBase*> AccidentPool;
// Empties the list without running any incident's destructor (a city closing).
void ClearAccidentPool();
