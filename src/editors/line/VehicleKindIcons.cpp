/*
 * Draws a vehicle kind's picture into a list row and supplies its three figures. The row's two
 * numbers are resolved alike in both methods: list 2 looks in CarKinds, other lists in TrainKinds,
 * and an index outside the table or an empty entry counts as no kind. A bus is one picture; a
 * train is its engine followed by carriages if it has a carriage sheet.
 */
#include "editors/line/VehicleKindIcons.h"

#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"

namespace {

constexpr int kBusList = 2;
constexpr int kCarriagesShown = 2;
constexpr int kGap = 2;

// The heading picture the lists show: a little off the first heading, the same for every kind.
int ListPicture(int directions) {
    // The division comes first and drops the remainder: 16 directions give picture 10, 8 give 5,
    // fewer than 8 give 0.
    return directions / 8 * 5;
}

// A train sheet keeps p distinct heading pictures; the others repeat them.
int TrainPicture(const TrainBaseClass* train, int carriage) {
    const TrainSheet& s = train->Sheet(carriage);
    const int i = ListPicture(s.directions);
    // With 16 directions and p = 8, picture 10 becomes 2. A p of 0 leaves the number alone and
    // avoids a division by zero.
    return s.p > 0 && i >= s.p ? i % s.p : i;
}

} // namespace

// Returns the x just after the picture and its gap, or x unchanged when there is no kind to draw.
int32_t VehicleKindIcons::DrawIcon(LPDIRECTDRAWSURFACE surface, int32_t index, int32_t list, int32_t x,
                                   int32_t y) {
    if (list == kBusList) {
        const CarBaseClass* car = index >= 0 && index < CarKindCount ? CarKinds[index] : nullptr;
        if (!car)
            return x;
        car->DrawFrame(ListPicture(car->directions), x, y, 1, surface);
        return x + car->pictureWidth + kGap;
    }
    const TrainBaseClass* train = index >= 0 && index < TrainKindCount ? TrainKinds[index] : nullptr;
    if (!train)
        return x;
    train->DrawFrame(TrainPicture(train, 0), x, y, 1, 0, surface, nullptr);
    int right = x + train->engineSheet.width;
    if (train->carriageSheet.sheet) {
        // The carriages follow the engine along the row, lowered to stand on the same rails.
        const int lower = train->GetIconHeightDiff();
        // Vehicles are spaced by GetLength, while the right edge comes from the picture's width.
        // From x = 0 with lengths 20 and 15 and a carriage width of 24, the carriages stand at 20
        // and 35, and the result is 35 + 24 + 2 = 61.
        int cx = x + train->GetLength(0);
        for (int i = 0; i < kCarriagesShown; ++i) {
            train->DrawFrame(TrainPicture(train, 1), cx, y + lower, 1, 1, surface, nullptr);
            right = cx + train->carriageSheet.width;
            cx += train->GetLength(1);
        }
    }
    return right + kGap;
}

// On false `out` is left untouched.
bool VehicleKindIcons::Figures(int32_t index, int32_t list, uint16_t out[3]) {
    if (list == kBusList) {
        const CarBaseClass* car = index >= 0 && index < CarKindCount ? CarKinds[index] : nullptr;
        if (!car)
            return false;
        out[0] = static_cast<uint16_t>(car->firstValue);
        out[1] = static_cast<uint16_t>(car->secondValue);
        out[2] = static_cast<uint16_t>(car->thirdValue);
        return true;
    }
    const TrainBaseClass* train = index >= 0 && index < TrainKindCount ? TrainKinds[index] : nullptr;
    if (!train)
        return false;
    out[0] = static_cast<uint16_t>(train->firstValue);
    out[1] = static_cast<uint16_t>(train->secondValue);
    out[2] = static_cast<uint16_t>(train->thirdValue);
    return true;
}
