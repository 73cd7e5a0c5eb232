// The census series the economy reads and writes, by their numbers in the statistics history.
#pragma once

namespace series {

// Population, commerce and industry gather in column 1 during a pass; MapAction::Aggregate(3)
// copies that to column 0, so readers of column 0 see whole passes.
constexpr int kPopulation = 1;
constexpr int kCommerce = 2;
constexpr int kIndustry = 3;
constexpr int kEducation = 4;
constexpr int kHealth = 5;
constexpr int kUnemployment = 6;
constexpr int kCrime = 7;
constexpr int kFire = 8;
constexpr int kPolice = 9;
constexpr int kQualityOfLife = 10;
constexpr int kWorkersToPlace = 11;
constexpr int kConsumersToPlace = 12;
// Set from the population in Aggregate(3): 0.2 school places and 0.05 hospital places a head.
constexpr int kSchoolPlacesNeeded = 13;
constexpr int kHospitalPlacesNeeded = 14;
constexpr int kJobsOffered = 15;
constexpr int kShopCapacity = 16;
constexpr int kSchoolPlaces = 17;
constexpr int kHospitalPlaces = 18;
// These four surpluses come from the cells' running averages, not from the last pass alone.
constexpr int kWorkerSurplus = 19;
constexpr int kConsumerSurplus = 20;
constexpr int kJobSurplus = 21;
constexpr int kShopSurplus = 22;
constexpr int kFireStrength = 23;
constexpr int kPoliceStrength = 24;
constexpr int kMood = 25;
constexpr int kPublicSpending = 26;
// Column 0 is the cash; column 1 is the cash less construction not yet booked.
constexpr int kFunds = 31;
constexpr int kBalance = 32;
constexpr int kIncomeTax = 33;
constexpr int kBusinessTax = 34;
constexpr int kTransitIncome = 35;
constexpr int kEducationCost = 36;
constexpr int kHealthCost = 37;
constexpr int kFireCost = 38;
constexpr int kPoliceCost = 39;
constexpr int kTransitCost = 40;
constexpr int kConstruction = 41;
constexpr int kIncomeTaxRate = 42;
constexpr int kBusinessTaxRate = 43;
constexpr int kEducationBudget = 44;
constexpr int kHealthBudget = 45;
constexpr int kFireBudget = 46;
constexpr int kPoliceBudget = 47;
// Counted up during a pass, then copied whole to series 49, which the city indexes read.
constexpr int kRunningCounts = 48;
constexpr int kCounts = 49;

// Columns of the counts in series 48 and 49.
constexpr int kCityArea = 0;
// Zoned tiles; the next four columns, 11 to 14, count those with education, health, fire and
// police service.
constexpr int kZoned = 10;
constexpr int kCountColumns = 26;

} // namespace series
