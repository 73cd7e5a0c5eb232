// The city's figures from the grid's totals: the indexes every frame, the finances every game month,
// the development levels at the close of every cycle.
#include "platform/DebugLog.h"
#include "simulation/development/DevelopManager.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/economy/EconomySeams.h"
#include "simulation/economy/MapAction.h"
#include "simulation/economy/ZoneHistograms.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "transport/transit/TransitNet.h"
#include "world/CensusData.h"

#include <algorithm>

namespace {

// An alias of the census array, so a value written through V is at once what S returns.
float (&V)[CensusData::kSeries][CensusData::kColumns] = Census.values;

float S(int s) {
    return Census.values[s][0];
}

float Clamp(float v, float low, float high) {
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    return v;
}

// a / b, or `otherwise` when b is 0.
float Ratio(float a, float b, float otherwise) {
    return b != 0.0f ? a / b : otherwise;
}

// The development level step by a balance: below -0.2 gives 2, ..., 0.6 or more gives 7.
int BalanceStep(float b) {
    // Each bound belongs to the step above it: 0.1 gives 4, and exactly 0 gives 4 as well.
    constexpr float kBounds[5] = {-0.2f, 0.0f, 0.2f, 0.4f, 0.6f};
    for (int i = 0; i < 5; ++i)
        if (b < kBounds[i])
            return 2 + i;
    return 7;
}

// The series whose column 1 is a running total of the year, cleared when the year turns. Funds are
// left out, since their column 1 has another use.
constexpr int kYearTotals[] = {series::kBalance,        series::kConstruction,  series::kTransitCost,
                               series::kPublicSpending, series::kPoliceCost,    series::kFireCost,
                               series::kHealthCost,     series::kEducationCost, series::kTransitIncome,
                               series::kBusinessTax,    series::kIncomeTax};

} // namespace

// Reads the published counts, so a half-finished pass does not shift the indexes. Each service
// index is a product of coverage, supply against need, and budget share; any one at 0 brings it to
// 0.
void MapAction::CalcCityIndexes() {
    const float area = V[series::kCounts][series::kZoned];
    // Without zoned tiles the coverage counts as full.
    const auto coverage = [&](int column) { return area != 0.0f ? V[series::kCounts][column] / area : 1.0f; };
    const float* t = CityTargets;
    // Coverage of 80 % is enough for the full factor. With 60 % covered, 150 of 200 places and a
    // full budget: 0.75 x 0.75 x 1 = 0.5625. No places needed makes the ratio 0, not 1.
    const float education = std::min(1.0f, 1.25f * coverage(11)) *
                            Clamp(Ratio(S(series::kSchoolPlaces), S(series::kSchoolPlacesNeeded), 0), 0, 1) *
                            S(series::kEducationBudget);
    const float health = std::min(1.0f, 1.5f * coverage(12)) *
                         Clamp(Ratio(S(series::kHospitalPlaces), S(series::kHospitalPlacesNeeded), 0), 0, 1) *
                         S(series::kHealthBudget);
    // Full strength is one unit per resident, and coverage gets no bonus factor as it does for
    // schools and hospitals.
    const float fire = std::min(1.0f, coverage(13)) *
                       Clamp(Ratio(S(series::kFireStrength), S(series::kPopulation), 0), 0, 1) *
                       S(series::kFireBudget);
    const float police = std::min(1.0f, coverage(14)) *
                         Clamp(Ratio(S(series::kPoliceStrength), S(series::kPopulation), 0), 0, 1) *
                         S(series::kPoliceBudget);
    V[series::kEducation][0] = education;
    V[series::kHealth][0] = health;
    V[series::kFire][0] = fire;
    V[series::kPolice][0] = police;
    // Clamped because the surplus is averaged over cycles while the divisor is the last pass's
    // total, so the quotient can pass 1.
    const float jobless = Clamp(Ratio(S(series::kWorkerSurplus), S(series::kWorkersToPlace), 0), 0, 1);
    V[series::kUnemployment][0] = jobless;
    const float rate = S(series::kIncomeTaxRate);
    // Income tax of 10 % takes 0.45 off the quality of life; no tax adds a flat 1.0.
    const float f = rate == 0.0f ? 1.0f : (0.07f - rate) * 15.0f;
    // Half the summed distance of the four services from their targets, bounded so that s + t[0]
    // stays within 0 to 0.92 before unemployment and tax.
    const float s = Clamp(((education - t[1]) + (health - t[2]) + (fire - t[3]) + (police - t[4])) * 0.5f,
                          -t[0], 0.92f - t[0]);
    // The first 3 % of unemployment cost nothing; 13 % cost 0.12.
    const float j = Clamp((jobless - 0.03f) * 1.2f, 0, 1);
    const float life = Clamp(s + t[0] - j + f, 0.05f, 1.0f);
    V[series::kQualityOfLife][0] = life;
    // From 1000 residents on, life below its target adds half the gap to crime: 0.5 against 0.7
    // adds 0.1.
    const float u = Clamp(S(series::kPopulation) >= 1000.0f ? (t[0] - life) * 0.5f : 0.0f, -0.05f, 0.5f);
    const float c = Clamp(u + jobless, 0, 0.5f);
    // Police at half their target double the crime: c = 0.1 gives 0.2. With no police at all the
    // divisor 0.01 brings crime to its ceiling of 0.5 once c reaches 0.005.
    const float q = police != 0.0f ? Ratio(police, t[4], 0.0f) : 0.01f;
    V[series::kCrime][0] = Clamp(q != 0.0f ? c / q : 0.5f, 0, 0.5f);
    // Construction is taken from the cash itself only at the month's close; until then this column
    // shows what is left.
    V[series::kFunds][1] = V[series::kFunds][0] - V[series::kConstruction][0];
}

// The indexes, bankruptcy check and mood run on every call; the rest runs only when the month
// number has changed. If several months pass between two calls, one close is booked.
void MapAction::MonthlyUpdate() {
    CalcCityIndexes();
    // Needs the funds column that CalcCityIndexes has just set.
    TheEconomySeams.checkBankrupt(V[series::kFunds][1]);
    TheEconomySeams.updateMood();
    if (calendarPending) {
        // The first frame of a city: the day is now the city's own, loaded or new.
        monthMarker = GameDate / 30;
        yearMarker = GameDate / 360;
        calendarPending = false;
    }
    if (GameDate / 30 == monthMarker)
        return;
    monthMarker = GameDate / 30;
    const auto vehicles =
        static_cast<float>(TheTransPathManager.TotalCarriageValue() + TheBusPathManager.TotalBusValue());
    int64_t capacity = 0, load = 0;
    V[series::kIncomeTax][0] = S(series::kWorkersToPlace) * S(series::kIncomeTaxRate);
    V[series::kTransitIncome][0] =
        static_cast<float>(TheTransitNet.GetAverageLoad(&capacity, &load)) * vehicles * 10.0f;
    V[series::kBusinessTax][0] =
        static_cast<float>((CalcCommerceTaxBase() + CalcIndustryTaxBase()) * S(series::kBusinessTaxRate));
    // Services are paid at their budget share, the same share that scales their index.
    const float e = S(series::kEducationCost) * S(series::kEducationBudget);
    const float h = S(series::kHealthCost) * S(series::kHealthBudget);
    const float r = S(series::kFireCost) * S(series::kFireBudget);
    const float p = S(series::kPoliceCost) * S(series::kPoliceBudget);
    // Reads the three incomes set just above, so it must follow them. Construction is left out
    // here and subtracted where the balance is booked.
    V[series::kBalance][0] = S(series::kIncomeTax) + S(series::kBusinessTax) + S(series::kTransitIncome) - e -
                             h - r - p - S(series::kPublicSpending) - S(series::kTransitCost);
    // The month's taxes with the rates they were raised at: what a change on the finance screen did.
    DebugLog("Month %u closed: income tax %.2f at %.3f, business tax %.2f at %.3f, balance %.2f\n",
             monthMarker, S(series::kIncomeTax), S(series::kIncomeTaxRate), S(series::kBusinessTax),
             S(series::kBusinessTaxRate), S(series::kBalance));
    V[series::kIncomeTax][1] += S(series::kIncomeTax);
    V[series::kBusinessTax][1] += S(series::kBusinessTax);
    V[series::kTransitIncome][1] += S(series::kTransitIncome);
    V[series::kEducationCost][1] += e;
    V[series::kHealthCost][1] += h;
    V[series::kFireCost][1] += r;
    V[series::kPoliceCost][1] += p;
    V[series::kPublicSpending][1] += S(series::kPublicSpending);
    V[series::kTransitCost][1] += vehicles + S(series::kTransitCost);
    V[series::kConstruction][1] += S(series::kConstruction);
    V[series::kBalance][1] += S(series::kBalance) - S(series::kConstruction);
    Census.Advance();
    // Cash of 1000, a balance of 200 and construction of 50 leave 1150; the cap is applied to that
    // result.
    V[series::kFunds][0] += S(series::kBalance) - S(series::kConstruction);
    TheEconomySeams.capFunds();
    // Cleared only after both bookings have used it, or the next month would charge it again.
    V[series::kConstruction][0] = 0.0f;
    const int level = TheEconomySeams.cityLevel();
    // Levels 0, 1 and 5 raise the flag every 6 months, the others every 60: month 12 raises it at
    // level 1 but not at level 3.
    const uint32_t m = level < 2 || level == 5 ? 6 : 60;
    emissionFlag = monthMarker % m == 0 ? 1 : 0;
    // Comes after the bookings, so the month just closed is added to the old year's totals before
    // they are cleared.
    if (GameDate / 360 != yearMarker) {
        for (int s : kYearTotals)
            V[s][1] = 0.0f;
        yearMarker = GameDate / 360;
    }
}

double MapAction::CalcIndustryTaxBase() const {
    return static_cast<double>(S(series::kIndustry)) * 0.3;
}

double MapAction::CalcCommerceTaxBase() const {
    const int32_t* bins = ZoneHistograms::Published.bins[ZoneHistograms::kCommercial];
    double n = 0;
    for (int k = 0; k < ZoneHistograms::kBins; ++k)
        n += bins[k];
    double w = 1.0;
    // With 1000 or fewer in the bins the weight stays 1. Above that it is the mean of the bins'
    // weights by their share.
    if (n > 1000) {
        w = 0;
        for (int k = 0; k < ZoneHistograms::kBins; ++k) {
            const double grade = 1.0 + 0.3125 * k;
            // The floor holds the weight at 1 up to k = 3, where 0.2 x 1.9375 squared is only
            // 0.75; k = 4 gives 1.0125.
            w += bins[k] / n * std::max(1.0, 0.2 * grade * grade);
        }
    }
    return static_cast<double>(S(series::kCommerce)) * 0.3 * w;
}

void MapAction::CalcIndicators() {
    const float* t = CityTargets;
    // Below 10000 residents the rate is fixed at 1.8, whatever the quality of life; above, it is
    // that quality against its target.
    ImmigrationRate = Clamp(
        S(series::kPopulation) < 10000.0f ? 1.8f : Ratio(S(series::kQualityOfLife), t[0], 0), 0.05f, 2.0f);
    static constexpr float kRateBounds[5] = {0.95f, 0.8f, 0.65f, 0.45f, 0.25f};
    int k = 7;
    // The bounds fall, so the first one passed decides: a rate of 0.7 gives 4, and 0.25 or less
    // keeps 7.
    for (int i = 0; i < 5; ++i)
        if (ImmigrationRate > kRateBounds[i]) {
            k = 2 + i;
            break;
        }
    DevelopManager::DevelopLevel[2] = DevelopManager::DevelopBias[2] + k;
    for (int w = 0; w < 5; ++w)
        OutsideFlows[w] = static_cast<int32_t>(ImmigrationRate * 10000.0f);
    // Zero at 5 % and -0.75 at 10 %. It is subtracted below, so a higher tax raises both balances
    // and thereby lowers investment.
    TaxEffect = (0.05f - S(series::kBusinessTaxRate)) * 15.0f;
    // Room for 1000 with 700 consumers gives 0.3 at 5 % tax, which is step 5. No shop room makes
    // the ratio 0.
    CommerceBalance =
        Clamp(Ratio(S(series::kShopCapacity) - S(series::kConsumersToPlace), S(series::kShopCapacity), 0) -
                  TaxEffect,
              -1.0f, 1.0f);
    DevelopManager::DevelopLevel[1] = DevelopManager::DevelopBias[1] + BalanceStep(CommerceBalance);
    JobBalance = Clamp(
        Ratio(S(series::kJobsOffered) - S(series::kWorkersToPlace), S(series::kJobsOffered), 0) - TaxEffect,
        -1.0f, 1.0f);
    DevelopManager::DevelopLevel[0] = DevelopManager::DevelopBias[0] + BalanceStep(JobBalance);
    // The scarcer side decides: balances of -0.5 and 0.3 give a rate of 1.5.
    InvestmentRate = Clamp(1.0f - std::min(JobBalance, CommerceBalance), 0.05f, 2.0f);
    for (int w = 5; w < 9; ++w)
        OutsideFlows[w] = static_cast<int32_t>(InvestmentRate * 10000.0f);
    OutsideFlows[9] = static_cast<int32_t>(InvestmentRate * 250000.0f);
}
