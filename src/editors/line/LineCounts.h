// The vehicles bought and sold during one visit to the line editor: carriages per train kind and buses
// per bus kind (negative when sold), what they come to, and how that is booked when the editor closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CarBaseClass;
class TrainBaseClass;

class LineCounts {
public:
    // One entry per kind of the two kind tables, all 0.
    void Allocate();
    void Release();
    void AddCarriages(const TrainBaseClass* kind, int n);
    void AddBuses(const CarBaseClass* kind, int n);
    int Carriages(const TrainBaseClass* kind) const;
    int Buses(const CarBaseClass* kind) const;
    // The purchase balance: each kind's count times its price, sold vehicles back at 80 percent.
    int32_t Balance() const;
    // The cost label's text: the monthly running cost of all lines, then what this visit costs or
    // brings and the funds after it.
    std::string Summary() const;
    // The visit's only charge: purchases go to the month's spending, and refunds come off it, so the
    // money sold vehicles bring reaches the funds at the month's close like any spending does.
    static void Book(int32_t balance);

    std::vector<int16_t> trains;
    std::vector<int16_t> buses;
};
