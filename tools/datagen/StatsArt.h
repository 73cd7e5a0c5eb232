// The pages of the statistics screen: one navy page per tab with the wells its tables and charts
// sit in, drawn where the screens put their figures.
#pragma once

#include "Canvas.h"

namespace datagen {

class PackWriter;

// "評估財政報表.bmp", "評估都市發展.bmp", "評估生活指數.bmp", "評估歷史記錄.bmp", each 700 x 500.
void AddStatisticsPages(PackWriter& pack);

Canvas FinancePage();
Canvas DevelopmentPage();
Canvas LifeIndexPage();
Canvas HistoryPage();

} // namespace datagen
