/*
 * Swaps the command panel's sub-panels and carries their last choices from one opening to the
 * next. ShowSubPanel deletes the current sub-panel, creates the one asked for in the layout's
 * rectangle and hands it its start value. Remember files incoming values under the kind found
 * through kIds, and StartValue reads them back. The host owns current; owner and list are
 * borrowed.
 */
#include "game/subpanels/SubPanelHost.h"

#include "game/subpanels/ChoicePanels.h"
#include "game/subpanels/FinancePanel.h"
#include "game/subpanels/HistoryGraphPanel.h"
#include "game/subpanels/IndicatorChartPanel.h"
#include "game/subpanels/OptionsPanel.h"
#include "game/subpanels/WayToolPanel.h"
#include "host/Release.h"
#include "platform/graphics/Draw.h"
#include "ui/Control.h"

#include <new>

namespace {

struct KindRow {
    int kind;
    uint16_t id;
};
// Read in both directions: kind to id in ControlId, id to kind in Remember. Each kind here is also
// an index into memory and must stay below kKinds.
constexpr KindRow kIds[] = {{3, 20043}, {4, 20021},  {5, 20022},  {6, 20031},  {7, 20041},  {8, 20042},
                            {9, 20051}, {16, 20061}, {17, 20062}, {18, 20091}, {19, 20092}, {20, 20093}};

} // namespace

SubPanelHost::SubPanelHost(Control* o, Control* l) : owner(o), list(l) {}

SubPanelHost::~SubPanelHost() {
    SafeDelete(current);
}

uint16_t SubPanelHost::ControlId(int k) {
    for (const KindRow& row : kIds)
        if (row.kind == k)
            return row.id;
    return 0;
}

void SubPanelHost::Placement(int32_t* l, int32_t* t, int32_t* r, int32_t* b) {
    const int32_t* layout = ScreenLayoutTable[Is800x600() ? 1 : 0];
    *l = layout[22];
    *t = layout[23];
    *r = layout[24];
    *b = layout[25];
}

// The way sub-panel reports two separate choices, so each is kept on its own: 0x20003 sets
// heightChoice to 3 and leaves wayChoice alone. Another high word from it is dropped. An id
// missing from kIds changes nothing.
void SubPanelHost::Remember(uint16_t controlId, uint32_t value) {
    if (controlId == ControlId(kWays)) {
        if ((value >> 16) == 1)
            wayChoice = value & 0xFFFF;
        else if ((value >> 16) == 2)
            heightChoice = value & 0xFFFF;
        return;
    }
    for (const KindRow& row : kIds)
        if (row.id == controlId)
            memory[row.kind] = value;
}

// Height 2 and way 3 give 0x0203, the form the WayToolPanel constructor takes apart. A kind
// outside the table gives 0, which keeps the index into memory in range.
uint32_t SubPanelHost::StartValue(int k) const {
    if (k == kWays)
        return (heightChoice & 0xFF) << 8 | (wayChoice & 0xFF);
    return k >= 0 && k < kKinds ? memory[k] : 0;
}

void SubPanelHost::ShowSubPanel(int k, uint32_t value) {
    // Asking for the open kind changes nothing, so a new value for an open demolition sub-panel is
    // not taken over.
    if (k == kind)
        return;
    // The old sub-panel goes before the new one is made. The list kinds assign nothing to current,
    // so they depend on SafeDelete leaving it null.
    live = 0;
    SafeDelete(current);
    int32_t l = 0, t = 0, r = 0, b = 0;
    Placement(&l, &t, &r, &b);
    switch (k) {
    case kList:
    case kShortList:
        if (list) {
            const RECT tall{l, t, r, b};
            // The shorter list gives up 34 pixels at its lower edge.
            const RECT shorter{l, t, r, b - 34};
            list->SetRect(k == kList ? &tall : &shorter);
        }
        break;
    case kFinance:
        current = new (std::nothrow) FinancePanel(l, t, r, b, ControlId(k), owner);
        break;
    case kHistoryGraph:
        current = new (std::nothrow) HistoryGraphPanel(l, t, r, b, memory[k], ControlId(k), owner);
        break;
    case kIndicators:
        current = new (std::nothrow) IndicatorChartPanel(l, t, r, b, 0, ControlId(k), owner);
        break;
    case kOptions:
        current = new (std::nothrow) OptionsPanel(l, t, r, b, ControlId(k), owner);
        break;
    case kLayers:
        current = new (std::nothrow) LayerSelectorPanel(l, t, r, b, StartValue(k), ControlId(k), owner);
        break;
    case kWays:
        current = new (std::nothrow) WayToolPanel(l, t, r, b, StartValue(k), wayEnable, ControlId(k), owner);
        break;
    case kTerrain:
        current = new (std::nothrow) TerrainPanel(l, t, r, b, StartValue(k), ControlId(k), owner);
        break;
    case kZoning:
        current =
            new (std::nothrow) ZoningPanel(l, t, r, b, StartValue(k), zoningEnable, ControlId(k), owner);
        break;
    case kDemolition:
        current = new (std::nothrow) DemolitionPanel(l, t, r, b, value, ControlId(k), owner);
        break;
    case kDataView:
        current = new (std::nothrow) DataViewPanel(l, t, r, b, StartValue(k), ControlId(k), owner);
        break;
    case kDisasters:
        current = new (std::nothrow) DisasterPanel(l, t, r, b, StartValue(k), ControlId(k), owner);
        break;
    case kDrills:
        current = new (std::nothrow) DrillPanel(l, t, r, b, StartValue(k), ControlId(k), owner);
        break;
    default:
        break;
    }
    // Set by kind alone, so live is 1 even when the allocation failed and current is null.
    if (k == kFinance || k == kHistoryGraph || k == kIndicators)
        live = 1;
    kind = k;
}
