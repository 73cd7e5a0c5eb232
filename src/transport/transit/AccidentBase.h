// Incidents (fires, crimes, accidents, drills) as the dispatch of service vehicles sees them: where
// they are, which responders they still need and what happens when one arrives. The incidents of
// the events model derive from this; this least body records the arrivals. Every live incident is
// listed in AccidentPool.
#pragma once

#include <cstdint>
#include <vector>

class CarDUnitClass;

// Responder bits.
constexpr uint8_t kResponderPolice = 1;
constexpr uint8_t kResponderFire = 2;
constexpr uint8_t kResponderAmbulance = 4;
// Incident types from this one on are drills: their vehicles may be called away.
constexpr uint8_t kFirstDrillType = 6;

class AccidentBase {
public:
    AccidentBase(int x, int y, uint8_t type, uint8_t responders);
    // Lets every vehicle sent here go.
    virtual ~AccidentBase();
    AccidentBase(const AccidentBase&) = delete;
    AccidentBase& operator=(const AccidentBase&) = delete;

    // Calls the service vehicles in reach.
    int Start();
    // The incident is over: its vehicles go home or on to another incident.
    void Finish();
    // A vehicle sent here arrived.
    virtual int OnArrive(int flag, CarDUnitClass* vehicle);

    // Whether a responder of this bit is still wanted.
    bool HasResponder(uint8_t bit) const { return (needed & bit) && !(taken & bit); }
    // 1 when the responder was wanted and is now on its way.
    int TakeResponder(uint8_t bit);

    int16_t x = 0, y = 0;
    uint8_t type = 0;
    uint8_t finished = 0;
    uint8_t needed = 0;
    uint8_t taken = 0;
    int arrivals = 0;
};

extern std::vector<AccidentBase*> AccidentPool;
