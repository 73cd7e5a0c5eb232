/*
 * Keeps a signed tally of vehicles per kind and turns it into money. Each tally has the same index
 * as its kind in the global kind tables, so Allocate must run after those tables are filled and
 * before the first AddCarriages or AddBuses. Balance prices the tallies, Summary shows that result
 * with the running cost and the funds, and Book adds it to the month's construction figure.
 * Balances are kept in units of 10000 and multiplied out only for display.
 */
#include "editors/line/LineCounts.h"

#include "platform/DebugLog.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/economy/CensusSeries.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "world/CensusData.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr UINT kRunningCost = 2108;
constexpr UINT kIncome = 2109;
constexpr UINT kSpending = 2110;
constexpr int kIncomeColour = 191;
constexpr int kSpendingColour = 236;
constexpr double kRefundShare = 0.8;

template <typename Kind> int IndexOf(Kind* const* table, int count, const Kind* kind) {
    for (int i = 0; i < count; ++i)
        if (table[i] == kind)
            return i;
    return -1;
}

// The sign picks the rate: bought vehicles cost the full price, sold ones give back 80 percent,
// rounded towards zero. Three sold at 33 come to -99, then -79.2, then -79.
int32_t Priced(int count, int price) {
    if (count > 0)
        return count * price;
    return static_cast<int32_t>(std::trunc(count * price * kRefundShare));
}

std::string Money(double amount) {
    int32_t step = 0;
    const std::string figure = NumberFormat::FormatMoney(static_cast<float>(amount), &step, 0);
    char text[128];
    std::snprintf(text, sizeof text, "%s%s", figure.c_str(), NumberFormat::GetUnitName(step));
    return text;
}

// A text that cannot be loaded becomes an empty one, so no caller formats from a null pointer.
std::string Text(UINT number) {
    const char* s = LoadStringBuf(number, 2);
    return s ? s : "";
}

} // namespace

void LineCounts::Allocate() {
    trains.assign(static_cast<size_t>(TrainKindCount > 0 ? TrainKindCount : 0), 0);
    buses.assign(static_cast<size_t>(CarKindCount > 0 ? CarKindCount : 0), 0);
}

void LineCounts::Release() {
    trains.clear();
    buses.clear();
}

void LineCounts::AddCarriages(const TrainBaseClass* kind, int n) {
    // The search is bounded by the tally's own length, so a found index fits the vector; an
    // unknown kind, or a call before Allocate, changes nothing.
    const int i = IndexOf<TrainBaseClass>(TrainKinds, static_cast<int>(trains.size()), kind);
    if (i >= 0)
        trains[static_cast<size_t>(i)] = static_cast<int16_t>(trains[static_cast<size_t>(i)] + n);
}

void LineCounts::AddBuses(const CarBaseClass* kind, int n) {
    const int i = IndexOf<CarBaseClass>(CarKinds, static_cast<int>(buses.size()), kind);
    if (i >= 0)
        buses[static_cast<size_t>(i)] = static_cast<int16_t>(buses[static_cast<size_t>(i)] + n);
}

int LineCounts::Carriages(const TrainBaseClass* kind) const {
    const int i = IndexOf<TrainBaseClass>(TrainKinds, static_cast<int>(trains.size()), kind);
    return i >= 0 ? trains[static_cast<size_t>(i)] : 0;
}

int LineCounts::Buses(const CarBaseClass* kind) const {
    const int i = IndexOf<CarBaseClass>(CarKinds, static_cast<int>(buses.size()), kind);
    return i >= 0 ? buses[static_cast<size_t>(i)] : 0;
}

int32_t LineCounts::Balance() const {
    int32_t b = 0;
    for (size_t i = 0; i < trains.size(); ++i)
        if (TrainKinds[i])
            b += Priced(trains[i], TrainKinds[i]->secondValue);
    for (size_t i = 0; i < buses.size(); ++i)
        if (CarKinds[i])
            b += Priced(buses[i], CarKinds[i]->secondValue);
    return b;
}

std::string LineCounts::Summary() const {
    const int32_t b = Balance();
    const double running =
        static_cast<double>(TheTransPathManager.TotalCarriageValue() + TheBusPathManager.TotalBusValue());
    char head[512];
    std::snprintf(head, sizeof head, Text(kRunningCost).c_str(), Money(running * 10000.0).c_str());
    // A negative balance raises the funds: 500 with a balance of -79 gives 579, shown times 10000.
    const double after = (Census.values[series::kFunds][1] - b) * 10000.0;
    const std::string amount = Money((b <= 0 ? -b : b) * 10000.0);
    const std::string funds = Money(after);
    char tail[512];
    // The text must take an integer, the colour, before its two strings. A balance of 0 uses the
    // income text.
    std::snprintf(tail, sizeof tail, Text(b <= 0 ? kIncome : kSpending).c_str(),
                  b <= 0 ? kIncomeColour : kSpendingColour, amount.c_str(), funds.c_str());
    return std::string(head) + tail;
}

// Adds the balance in its own unit, and each call adds again, so one visit may book only once.
void LineCounts::Book(int32_t balance) {
    Census.values[series::kConstruction][0] += static_cast<float>(balance);
    // What the editor took or gave back is told, as the month's accounts only show it at its end.
    DebugLog("Line editor books %d, construction this month %.0f\n", static_cast<int>(balance),
             static_cast<double>(Census.values[series::kConstruction][0]));
}
