// The incidents of the city: a fire, a traffic accident, a crime, an epidemic, and the fire, police
// and medical drills. Each starts at its cell, asks the service buildings for responders, shows its
// effect units and a strip entry and lowers the mood; arrivals are counted; when its time is up it
// judges how well it was handled (the mood pays for every kind of responder that never came, and a
// fire no fire engine reached burns its cells down); the event manager deletes it one span later.
#pragma once

#include "transport/transit/AccidentBase.h"

#include <cstdint>

// What every type shares: the strip entry and the ending of the chain when it goes.
class Incident : public AccidentBase {
public:
    Incident(int x, int y, uint8_t type) : AccidentBase(x, y, type) {}
    ~Incident() override;
    void AddStripEntry(int icon, int kind) { AddStrip(icon, kind); }

protected:
    void AddStrip(int icon, int kind);
    // The mood penalty (in hundredths) of the responders missing, the result and the strip icons.
    void Judge(int penaltyHundredths, int goodIcon, int badIcon);
    // The pool index printed in the trace line.
    int Index() const;
    void PrintEnd() const;
    // Describe's box; Yes centres the view. Answers the box's answer.
    uint16_t AskBox(uint16_t style, const char* text);
};

class FireAccident final : public Incident {
public:
    FireAccident(int x, int y, uint8_t size);
    int Start(uint32_t, uint32_t cell) override;
    int OnArrive(uint32_t, CarDUnitClass* vehicle) override;
    void Finish() override;
    uint32_t Describe(uint32_t, uint32_t) override;
    // After a restore: a fire already being fought shows so again.
    void ShowFought();
    // Fire engines a fire of this many effect units needs.
    static int FireEnginesFor(int units) { return 1 + (units > 4 ? 1 : 0) + (units > 10 ? 1 : 0); }

private:
    void Spread(int kind);
};

class CarAccident final : public Incident {
public:
    CarAccident(int x, int y);
    int Start(uint32_t, uint32_t cell) override;
    void Finish() override;
    uint32_t Describe(uint32_t, uint32_t) override;
};

class CrimeAccident final : public Incident {
public:
    CrimeAccident(int x, int y);
    int Start(uint32_t, uint32_t cell) override;
    void Finish() override;
    uint32_t Describe(uint32_t, uint32_t) override;
};

class EpidemicAccident final : public Incident {
public:
    EpidemicAccident(int x, int y);
    int Start(uint32_t, uint32_t cell) override;
    void Finish() override;
    uint32_t Describe(uint32_t, uint32_t) override;
};

// Types 6 fire, 7 police, 8 medical drill: responders come, nothing is judged.
class DrillAccident final : public Incident {
public:
    DrillAccident(int x, int y, uint8_t type);
    int Start(uint32_t, uint32_t cell) override;
    void Finish() override;
    uint32_t Describe(uint32_t, uint32_t) override;
};

// What a city file keeps of an incident; responders sent but not yet there count as needed, since no
// vehicle is kept.
struct AccidentRecord {
    uint8_t type = 0;
    int16_t x = 0, y = 0;
    uint8_t finished = 0, sizeOrResult = 0;
    uint8_t arrived[3] = {}; // police, fire, medical
    uint8_t needed[3] = {};
};
AccidentRecord RecordOf(const AccidentBase& incident);
// The incident as it stood: its effects and strip entry again, no mood paid, and the responders it
// still needs sent anew. None for a type that cannot be restored.
AccidentBase* RestoreAccident(const AccidentRecord& record);

// Deletes every incident without its strip and chain work (a city closing: the strip, the effects and
// the dispatch are emptied on their own).
void DropAccidents();
