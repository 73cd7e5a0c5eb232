// The life index tab: the service and life-quality levels against the rank's targets, coverage, use,
// budgets and drill ages of the services, the balance of work and shopping, the three zone
// indicators of the demand grid, and short comments. A snapshot taken when the tab is opened.
#pragma once

#include "game/stats/AdviserScreen.h"

#include <cstdint>

class TextLabel;

class LifeIndex : public AdviserScreen {
public:
    static constexpr int kRows = 7;
    static constexpr int kServiceRows = 4;

    LifeIndex(LPDIRECTDRAWSURFACE page, uint16_t id, Control* parent);
    ~LifeIndex() override;

    void Draw() override;
    void ReadFigures();

    // A bar of width x height: the fraction (clamped to 0..1) in fill, the rest in rest.
    static void DrawBar(LPDIRECTDRAWSURFACE surface, int x, int y, int width, int height, float fraction,
                        int fill, int rest);
    // a against c from the left, the part min(b, d) from the right, both against the larger of a and
    // c; a bar whose a and c are both 0 shows its background only.
    static void DrawBalanceBar(LPDIRECTDRAWSURFACE surface, int x, int y, int width, int height, float a,
                               float b, float c, float d, int entry);
    // The comment numbers: unemployment, crime (label 1) and the three zones (label 2).
    static int UnemploymentComment(float rate);
    static int CrimeComment(float rate);
    static int ZoneComment(int zone, float indicator);

    TextLabel* comments[2] = {};
    float level[kRows] = {};
    float target[kRows] = {};
    float coverage[kServiceRows] = {};
    float use[kServiceRows] = {};
    float budget[kServiceRows] = {};
    float drillAge[3] = {};
    float demand[kServiceRows] = {};
    float supply[kServiceRows] = {};

private:
    void DrawTexts();
    void WriteComments();
};
