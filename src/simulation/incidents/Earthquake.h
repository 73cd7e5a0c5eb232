// The earthquake: the whole screen shakes for a few seconds, then a few random buildings and pieces
// collapse, up to two public buildings are damaged and several fires break out. All of it happens
// when it is made; afterwards it only keeps its counts for its notice.
#pragma once

#include "simulation/incidents/Accidents.h"

#include <cstdint>

// What the shake waits with between its frames while the clock moves on: by default the back end's
// wait for input (which lets a headless run's clock go on); a test moves its own clock.
struct ShakeSeams {
    void (*waitStep)();
};
extern ShakeSeams TheShakeSeams;
void ResetShakeSeams();

class Earthquake final : public Incident {
public:
    static constexpr int kTries = 50;
    static constexpr int kFrameMs = 30;

    // Finished from the start: shakes, damages and sets fires at once.
    Earthquake(int x, int y, uint8_t magnitude);
    int Start(uint32_t, uint32_t cell) override;
    uint32_t Describe(uint32_t, uint32_t) override;

    int Magnitude() const { return sizeOrResult; }
    // The counts kept in the responder fields, in their order police, fire, medical.
    int PublicDamaged() const { return arrivedPolice; }
    int FiresStarted() const { return arrivedFire; }
    int HousesCollapsed() const { return arrivedMedical; }
    // The notice text (without showing it).
    static void NoticeText(const Earthquake& quake, char* out, int size);

    // Frames to the deepest offset and back: 30, 40, 50 for magnitudes 5, 6, 7.
    static int ShakeLength(int magnitude);
    // The screen's vertical jolt at step i (0..50).
    static int ShakeOffset(int i);

private:
    void Shake();
    void Damage();
    void StartFires();
};
