/*
 * Runs incidents and drills from outbreak to judgement, and turns them into city file records and
 * back. A constructor calls Start, which sets how many responders are needed, asks the dispatch
 * list for them, makes the effect chain and adds a strip entry. Arrivals raise the arrived
 * counters, from which Describe composes its notice and Finish works out a penalty. Judge turns
 * that penalty into mood and a good or bad result, which the destructor reads to decide what stays
 * in the strip. Two file-wide flags alter this path while all incidents are dropped or one is
 * restored.
 */
#include "simulation/incidents/Accidents.h"

#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "simulation/incidents/AccidentTexts.h"
#include "simulation/mood/CitizenMood.h"
#include "transport/transit/DispatchList.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "ui/controls/TextLabel.h"
#include "world/mapview/MapView.h"
#include "world/mapview/SpiralTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set only inside DropAccidents; while it is true, ~Incident leaves the dispatch list, the strip
// and the effects untouched.
bool Dropping = false;
// While an incident is made again from a city file it pays no mood and sends nobody yet.
bool Restoring = false;

constexpr uint16_t kAnswerYes = 6;
constexpr uint16_t kAnswerNo = 7;
constexpr uint16_t kIconInfo = 16;
constexpr uint16_t kStyleOk = 0;
constexpr uint16_t kStyleYesNoCancel = 3;
constexpr uint16_t kStyleYesNo = 4;

// Responder kinds as the notices list them: police, fire, medical.
enum { kPolice = 1, kFire = 2, kMedical = 4 };

// Strip icons (icon, kind) by type 1..4: at the start, after a good end, after a bad end.
struct Icons {
    int start, good, bad;
};
// Row 0 is a filler so that the type can be used as the index.
constexpr Icons kIcons[5] = {{0, 0, 0}, {0, 1, 2}, {6, 7, 8}, {3, 4, 5}, {11, 12, 13}};

// An id that is out of range or not loaded adds nothing, because AccidentText answers "" for it.
void Append(std::string& s, unsigned id) {
    s += AccidentText(id);
}
// The text is the format and takes one int. A result beyond 127 characters is cut off.
void AppendCount(std::string& s, unsigned id, int n) {
    char line[128];
    std::snprintf(line, sizeof line, AccidentText(id), n);
    s += line;
}

struct Counts {
    int arrived[3];
    int needed[3];
};
// The order police, fire, medical is shared with kCountText, kKindBit, the required arrays and the
// city file record; all of them must change together.
Counts CountsOf(const AccidentBase& a) {
    return Counts{{a.arrivedPolice, a.arrivedFire, a.arrivedMedical},
                  {a.neededPolice, a.neededFire, a.neededMedical}};
}
constexpr unsigned kCountText[3] = {2204, 2205, 2206};
constexpr int kKindBit[3] = {kPolice, kFire, kMedical};

// The running notice of types 1-4: what came, what is on its way, whether anyone could be sent.
std::string RunningText(const AccidentBase& a, unsigned startText, int listed, const int required[3]) {
    std::string s;
    Append(s, startText);
    const Counts c = CountsOf(a);
    int arrived = 0, total = 0, sent = 0, needed = 0;
    for (int k = 0; k < 3; ++k) {
        if (!(listed & kKindBit[k]))
            continue;
        if (c.arrived[k] > 0)
            AppendCount(s, kCountText[k], c.arrived[k]);
        arrived += c.arrived[k];
        total += required[k];
        sent += c.needed[k] + c.arrived[k];
        needed += c.needed[k];
    }
    if (a.ArrivedTotal() > 0)
        Append(s, 2207);
    for (int k = 0; k < 3; ++k) {
        if (!(listed & kKindBit[k]))
            continue;
        // The needed counter holds those not yet sent, so what is neither arrived nor needed is
        // under way. A crime requiring 3 police with 1 arrived and 1 still needed has 3 - 1 - 1 =
        // 1 on the way.
        const int onWay = required[k] - c.arrived[k] - c.needed[k];
        if (onWay != 0)
            AppendCount(s, kCountText[k], onWay);
    }
    // Here sent is arrived plus still needed, so a difference from total means someone is under
    // way. If they are equal and needed alone makes up the total, nobody has come and nobody is
    // coming. When all have arrived, neither text is added.
    if (sent != total)
        Append(s, 2208);
    else if (needed == total)
        Append(s, 2209);
    (void)arrived;
    return s;
}

// The finished notice of types 1-4: what took part and what was missing.
std::string FinishedText(const AccidentBase& a, unsigned endText, int listed,
                         const std::vector<unsigned>& lacks) {
    std::string s;
    Append(s, endText);
    const Counts c = CountsOf(a);
    for (int k = 0; k < 3; ++k)
        if ((listed & kKindBit[k]) && c.arrived[k] > 0)
            AppendCount(s, kCountText[k], c.arrived[k]);
    if (a.ArrivedTotal() > 0)
        Append(s, 2211);
    for (unsigned id : lacks) {
        // Each id stands for one responder kind: 2212 fire, 2213 medical, 2214 police. The
        // caller's list sets both which gaps are mentioned and their order.
        const bool missing = (id == 2212 && a.arrivedFire == 0) || (id == 2213 && a.arrivedMedical == 0) ||
                             (id == 2214 && a.arrivedPolice == 0);
        if (missing)
            Append(s, id);
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What all types share

Incident::~Incident() {
    if (Dropping)
        return;
    TheDispatchList.ReleaseIncident(this);
    const EventSeams& e = TheEventSeams;
    // Only the four judged types with a bad result keep an entry, and drills do not.
    if (type >= kFireAccident && type <= kEpidemicAccident && finished && sizeOrResult == 1 &&
        e.findMessage && e.setMessage) {
        // The player can still open the notice of the bad handling.
        const int at =
            e.findMessage(&TheEventManager, EventManager::kIncidentNotice, reinterpret_cast<LPARAM>(this));
        if (at >= 0)
            e.setMessage(at, &TheEventManager, static_cast<uint16_t>(EventManager::kBadlyHandled - 1 + type),
                         static_cast<LPARAM>(Cell()), kIcons[type].bad, 2);
    } else if (e.removeMessage) {
        e.removeMessage(&TheEventManager, EventManager::kIncidentNotice, reinterpret_cast<LPARAM>(this));
    }
    if (chain)
        EndAccidentEffects(chain, type == kFireAccident ? 1 : 0);
    chain = nullptr;
}

namespace {

void StartMood() {
    if (!Restoring)
        AddMood(-0.02f);
}

// RestoreAccident calls Dispatch itself once the saved counters are in place, so nothing is lost
// by answering 0 here.
int Send(AccidentBase* a) {
    return Restoring ? 0 : TheDispatchList.Dispatch(a);
}

} // namespace

void Incident::AddStrip(int icon, int kind) {
    if (TheEventSeams.addMessage)
        TheEventSeams.addMessage(&TheEventManager, EventManager::kIncidentNotice,
                                 reinterpret_cast<LPARAM>(this), icon, kind);
}

void Incident::Judge(int penalty, int goodIcon, int badIcon) {
    // Each penalty point costs 0.01 of mood, and 4 or more is a bad result. A penalty of 2 takes
    // 0.02 and still ends well; 5 takes 0.05 and ends badly.
    AddMood(-static_cast<float>(penalty) / 100.0f);
    // The result stands whether or not a strip shows it: the bad-handling entry depends on it.
    const bool bad = penalty >= 4;
    sizeOrResult = bad ? 1 : 0;
    AddStrip(bad ? badIcon : goodIcon, bad ? 2 : 0);
}

// For an incident that is not in the pool this answers the pool's size.
int Incident::Index() const {
    const auto at = std::find(AccidentPool.begin(), AccidentPool.end(), this);
    return static_cast<int>(at - AccidentPool.begin());
}

void Incident::PrintEnd() const {
    if (TraceLabel)
        TraceLabel->Printf("(%d)處理結束: 警x%d 消x%d 醫x%d\n", Index(), arrivedPolice, arrivedFire,
                           arrivedMedical);
}

// Yes moves the view to the incident before returning. The Describe methods compare the answer
// only with No, so Yes and Cancel give them the same result.
uint16_t Incident::AskBox(uint16_t style, const char* text) {
    const uint16_t answer = TheEventSeams.showBox(style, kIconInfo, text);
    if (answer == kAnswerYes)
        TheEventSeams.centerViewAbove(x, y);
    return answer;
}

void DropAccidents() {
    Dropping = true;
    // The loop runs over a copy, so it holds even if a destructor changes AccidentPool.
    const std::vector<AccidentBase*> all = AccidentPool;
    for (AccidentBase* a : all)
        delete a;
    AccidentPool.clear();
    Dropping = false;
}

// ---------------------------------------------------------------------------------------------
// Fire

FireAccident::FireAccident(int cx, int cy, uint8_t size) : Incident(cx, cy, kFireAccident) {
    // The size must be stored before Start, because Spread reads it. Later Judge overwrites the
    // same field with the result, 0 or 1.
    sizeOrResult = size;
    Start(0, Cell());
}

// Covers up to sizeOrResult steps of the spiral around the centre with effects of the given kind,
// replacing the present chain. It is valid only before Judge, while the field still holds the
// size.
void FireAccident::Spread(int kind) {
    if (chain)
        EndAccidentEffects(chain, 1);
    chain = nullptr;
    const int n = std::min<int>(sizeOrResult, TheSpiralTable.Count());
    for (int i = 0; i < n; ++i) {
        const SpiralEntry& e = TheSpiralTable.At(i);
        const int cx = x + e.dx, cy = y + e.dy;
        // The first cell that cannot burn ends the spread, so the fire does not jump over a gap
        // further along the spiral.
        if (CanFireStart(cx, cy) == 0)
            break;
        // Null is normal here: an earlier step may have covered a whole building, and later steps
        // inside it find marked cells. The chain so far is then kept.
        if (DUnitBaseClass* head = CreateAccidentEffects(cx, cy, kind, chain))
            chain = head;
    }
}

int FireAccident::Start(uint32_t, uint32_t cell) {
    // The cell packs x in the low 16 bits and y in the high 16: 0x00200010 is x 16, y 32.
    x = static_cast<int16_t>(cell & 0xFFFF);
    y = static_cast<int16_t>(cell >> 16);
    // Spread comes before the needs, since the number of fire engines is worked out from the units
    // it made.
    Spread(0);
    neededPolice = 1;
    neededFire = static_cast<uint8_t>(FireEnginesFor(CountEffects(chain)));
    neededMedical = 1;
    arrivedPolice = arrivedFire = arrivedMedical = 0;
    Send(this);
    AddStrip(kIcons[kFireAccident].start, 0);
    StartMood();
    return 0;
}

// The base class does the counting; this override only adds the change of picture when the first
// engine comes. Later engines leave the effects as they are.
int FireAccident::OnArrive(uint32_t, CarDUnitClass* vehicle) {
    const uint8_t police = arrivedPolice, medical = arrivedMedical, fire = arrivedFire;
    AccidentBase::OnArrive(0, vehicle);
    if (arrivedFire != fire) {
        // The same cells now show the fire being fought.
        arrivedFire = fire;
        if (fire == 0)
            Spread(1);
        // The counter was put back above, so one call adds exactly one engine.
        ++arrivedFire;
    }
    (void)police;
    (void)medical;
    return 1;
}

void FireAccident::Finish() {
    EndDispatch();
    if (arrivedFire == 0) {
        // The cells that burned are those the chain stood on, not a walk of as many spiral cells: a
        // building's area counts one unit per cell and would reach past the fire.
        std::vector<std::pair<int, int>> burned = EffectCells(chain);
        EndAccidentEffects(chain, 1);
        chain = nullptr;
        // Spread order: the chain holds the newest first.
        std::reverse(burned.begin(), burned.end());
        for (const auto& [cx, cy] : burned)
            if (CanFireStart(cx, cy) != 0)
                RemoveNode(cx, cy, cx, cy, 4, 1);
        if (!burned.empty())
            TheMapView.Redraw(0, 0, nullptr, 1);
    }
    if (chain)
        EndAccidentEffects(chain, 0);
    chain = nullptr;
    const int penalty =
        (arrivedFire == 0 ? 5 : 0) + (arrivedPolice == 0 ? 2 : 0) + (arrivedMedical == 0 ? 2 : 0);
    Judge(penalty, kIcons[kFireAccident].good, kIcons[kFireAccident].bad);
}

uint32_t FireAccident::Describe(uint32_t, uint32_t) {
    std::string text;
    if (!finished) {
        const int units = CountEffects(chain);
        char start[256];
        std::snprintf(start, sizeof start, AccidentText(2219),
                      AccidentText(units <= 4    ? 2201
                                   : units <= 10 ? 2202
                                                 : 2203));
        const int required[3] = {1, FireEnginesFor(units), 1};
        // Start text 0 is out of range and adds nothing, because the opening has just been
        // composed here.
        text = start + RunningText(*this, 0, kPolice | kFire | kMedical, required);
        return AskBox(kStyleYesNoCancel, text.c_str()) == kAnswerNo ? 1 : 0;
    }
    text = FinishedText(*this, 2215, kPolice | kFire | kMedical, {2212, 2213, 2214});
    AskBox(kStyleYesNo, text.c_str());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Traffic accident, crime, epidemic

CarAccident::CarAccident(int cx, int cy) : Incident(cx, cy, kCarAccident) {
    Start(0, Cell());
    sizeOrResult = 0;
}

int CarAccident::Start(uint32_t, uint32_t cell) {
    x = static_cast<int16_t>(cell & 0xFFFF);
    y = static_cast<int16_t>(cell >> 16);
    neededPolice = 1, neededFire = 0, neededMedical = 1;
    arrivedPolice = arrivedFire = arrivedMedical = 0;
    Send(this);
    AddStrip(kIcons[kCarAccident].start, 0);
    // The chain stays null when the cell is already marked. The incident then runs without a
    // picture, and EndAccidentEffects accepts the null.
    chain = CreateAccidentEffects(x, y, 3, nullptr);
    StartMood();
    return 0;
}

void CarAccident::Finish() {
    EndDispatch();
    PrintEnd();
    EndAccidentEffects(chain, 0);
    chain = nullptr;
    // One missing service costs 2 and still ends well; only both missing reach 4 and a bad result.
    Judge((arrivedPolice == 0 ? 2 : 0) + (arrivedMedical == 0 ? 2 : 0), kIcons[kCarAccident].good,
          kIcons[kCarAccident].bad);
}

uint32_t CarAccident::Describe(uint32_t, uint32_t) {
    static constexpr int kRequired[3] = {1, 0, 1};
    if (!finished)
        return AskBox(kStyleYesNoCancel, RunningText(*this, 2222, kPolice | kMedical, kRequired).c_str()) ==
                       kAnswerNo
                   ? 1
                   : 0;
    AskBox(kStyleYesNo, FinishedText(*this, 2218, kPolice | kMedical, {2213, 2214}).c_str());
    return 1;
}

CrimeAccident::CrimeAccident(int cx, int cy) : Incident(cx, cy, kCrimeAccident) {
    Start(0, Cell());
    sizeOrResult = 0;
}

int CrimeAccident::Start(uint32_t, uint32_t cell) {
    x = static_cast<int16_t>(cell & 0xFFFF);
    y = static_cast<int16_t>(cell >> 16);
    neededPolice = 3, neededFire = 0, neededMedical = 1;
    arrivedPolice = arrivedFire = arrivedMedical = 0;
    Send(this);
    chain = CreateAccidentEffects(x, y, 5, nullptr);
    AddStrip(kIcons[kCrimeAccident].start, 0);
    StartMood();
    return 0;
}

void CrimeAccident::Finish() {
    EndDispatch();
    PrintEnd();
    EndAccidentEffects(chain, 0);
    chain = nullptr;
    // Missing police are enough for a bad result with 5, while a missing ambulance alone costs 2
    // and ends well.
    Judge((arrivedPolice == 0 ? 5 : 0) + (arrivedMedical == 0 ? 2 : 0), kIcons[kCrimeAccident].good,
          kIcons[kCrimeAccident].bad);
}

uint32_t CrimeAccident::Describe(uint32_t, uint32_t) {
    static constexpr int kRequired[3] = {3, 0, 1};
    if (!finished)
        return AskBox(kStyleYesNoCancel, RunningText(*this, 2220, kPolice | kMedical, kRequired).c_str()) ==
                       kAnswerNo
                   ? 1
                   : 0;
    AskBox(kStyleYesNo, FinishedText(*this, 2216, kPolice | kMedical, {2213, 2214}).c_str());
    return 1;
}

EpidemicAccident::EpidemicAccident(int cx, int cy) : Incident(cx, cy, kEpidemicAccident) {
    Start(0, Cell());
    sizeOrResult = 0;
}

int EpidemicAccident::Start(uint32_t, uint32_t cell) {
    x = static_cast<int16_t>(cell & 0xFFFF);
    y = static_cast<int16_t>(cell >> 16);
    neededPolice = 0, neededFire = 0, neededMedical = 1;
    arrivedPolice = arrivedFire = arrivedMedical = 0;
    Send(this);
    chain = CreateAccidentEffects(x, y, 4, nullptr);
    AddStrip(kIcons[kEpidemicAccident].start, 0);
    StartMood();
    return 0;
}

void EpidemicAccident::Finish() {
    EndDispatch();
    EndAccidentEffects(chain, 0);
    chain = nullptr;
    // Medical help is the only service needed, so the penalty is either 0 or 5.
    Judge(arrivedMedical == 0 ? 5 : 0, kIcons[kEpidemicAccident].good, kIcons[kEpidemicAccident].bad);
}

uint32_t EpidemicAccident::Describe(uint32_t, uint32_t) {
    static constexpr int kRequired[3] = {0, 0, 1};
    if (!finished)
        return AskBox(kStyleYesNoCancel, RunningText(*this, 2221, kMedical, kRequired).c_str()) == kAnswerNo
                   ? 1
                   : 0;
    AskBox(kStyleYesNo, FinishedText(*this, 2217, kMedical, {2213}).c_str());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Drills

DrillAccident::DrillAccident(int cx, int cy, uint8_t drill) : Incident(cx, cy, drill) {
    Start(0, Cell());
}

int DrillAccident::Start(uint32_t, uint32_t cell) {
    x = static_cast<int16_t>(cell & 0xFFFF);
    y = static_cast<int16_t>(cell >> 16);
    chain = CreateAccidentEffects(x, y, 2, nullptr);
    // The three drills share this code: a fire drill asks for 5 of each kind, a police drill for 5
    // police and 5 medical, a medical drill for 5 medical. Unlike the real incidents, a drill does
    // not touch the mood at its start.
    neededPolice = type == kMedicalDrill ? 0 : 5;
    neededFire = type == kFireDrill ? 5 : 0;
    neededMedical = 5;
    arrivedPolice = arrivedFire = arrivedMedical = 0;
    Send(this);
    AddStrip(type + 8, 0);
    return 0;
}

// Neither Judge nor a penalty is involved, so a poor turnout costs no mood and the strip shows the
// same icon as at the start.
void DrillAccident::Finish() {
    EndDispatch();
    PrintEnd();
    EndAccidentEffects(chain, 0);
    chain = nullptr;
    AddStrip(type + 8, 0);
}

uint32_t DrillAccident::Describe(uint32_t, uint32_t) {
    std::string s;
    const Counts c = CountsOf(*this);
    if (!finished) {
        Append(s, type == kFireDrill ? 2223 : type == kPoliceDrill ? 2225 : 2224);
        for (int k = 0; k < 3; ++k)
            if (c.arrived[k] > 0)
                AppendCount(s, kCountText[k], c.arrived[k]);
        if (ArrivedTotal() > 0)
            Append(s, 2229);
        return AskBox(kStyleYesNoCancel, s.c_str()) == kAnswerNo ? 1 : 0;
    }
    Append(s, type == kFireDrill ? 2226 : type == kPoliceDrill ? 2228 : 2227);
    for (int k = 0; k < 3; ++k)
        if (c.arrived[k] > 0)
            AppendCount(s, kCountText[k], c.arrived[k]);
    if (ArrivedTotal() > 0)
        Append(s, 2211);
    // Only the absence of the service being drilled is mentioned, even if others failed to come as
    // well.
    if (type == kFireDrill && arrivedFire == 0)
        Append(s, 2230);
    else if (type == kPoliceDrill && arrivedPolice == 0)
        Append(s, 2232);
    else if (type == kMedicalDrill && arrivedMedical == 0)
        Append(s, 2231);
    TheEventSeams.showBox(kStyleOk, kIconInfo, s.c_str());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// City file

void FireAccident::ShowFought() {
    // Restoring sets arrivedFire directly without OnArrive, so the change of picture is made here.
    // A finished fire is left out because its sizeOrResult is no longer a size.
    if (!finished && arrivedFire > 0)
        Spread(1);
}

// Vehicles under way are not saved as such: they are added back to the needs, and loading sends
// new ones. With 1 engine still needed and 2 on the road, the record holds 3.
AccidentRecord RecordOf(const AccidentBase& a) {
    AccidentRecord r;
    r.type = a.type;
    r.x = a.x, r.y = a.y;
    r.finished = a.finished;
    r.sizeOrResult = a.sizeOrResult;
    r.arrived[0] = a.arrivedPolice, r.arrived[1] = a.arrivedFire, r.arrived[2] = a.arrivedMedical;
    r.needed[0] = a.neededPolice, r.needed[1] = a.neededFire, r.needed[2] = a.neededMedical;
    for (const DispatchRecord& d : TheDispatchList.records) {
        // Arrived vehicles are already in the arrived counters, and a finished incident needs
        // nobody.
        if (d.incident != &a || d.arrived || a.finished)
            continue;
        const uint8_t bit =
            VehicleResponderBit(d.vehicle && d.vehicle->kind ? d.vehicle->kind->vehicleClass : 0);
        const int k = bit == kResponderPolice      ? 0
                      : bit == kResponderFire      ? 1
                      : bit == kResponderAmbulance ? 2
                                                   : -1;
        // Counting stops at 255, and a vehicle that is none of the three kinds is ignored.
        if (k >= 0 && r.needed[k] < 255)
            ++r.needed[k];
    }
    return r;
}

AccidentBase* RestoreAccident(const AccidentRecord& r) {
    // A record with an unusable type or a cell off the map gives null, before anything is created.
    if (r.type == kEarthquake || r.type < kFireAccident || r.type > kMedicalDrill ||
        !TheMapView.Cell(r.x, r.y))
        return nullptr;
    // Must be set before the constructor runs, since that already calls Start, and cleared before
    // the real Dispatch below.
    Restoring = true;
    Incident* a = nullptr;
    switch (r.type) {
    case kFireAccident:
        a = new FireAccident(r.x, r.y, r.sizeOrResult);
        break;
    case kCarAccident:
        a = new CarAccident(r.x, r.y);
        break;
    case kCrimeAccident:
        a = new CrimeAccident(r.x, r.y);
        break;
    case kEpidemicAccident:
        a = new EpidemicAccident(r.x, r.y);
        break;
    default:
        a = new DrillAccident(r.x, r.y, r.type);
        break;
    }
    Restoring = false;
    a->finished = r.finished;
    // This and the counters below replace what Start has just set, so they can only be written
    // after construction.
    a->sizeOrResult = r.sizeOrResult;
    a->arrivedPolice = r.arrived[0], a->arrivedFire = r.arrived[1], a->arrivedMedical = r.arrived[2];
    a->neededPolice = r.needed[0], a->neededFire = r.needed[1], a->neededMedical = r.needed[2];
    // The constructor has made effects for a finished incident too, so they are taken away at
    // once.
    if (a->finished) {
        if (a->chain)
            EndAccidentEffects(a->chain, 1);
        a->chain = nullptr;
        if (r.type <= kEpidemicAccident) {
            const bool bad = r.sizeOrResult == 1;
            a->AddStripEntry(bad ? kIcons[r.type].bad : kIcons[r.type].good, bad ? 2 : 0);
        }
    } else {
        // Both steps depend on the restored counters: ShowFought on the arrived engines, Dispatch
        // on what is still needed.
        if (r.type == kFireAccident)
            static_cast<FireAccident*>(a)->ShowFought();
        TheDispatchList.Dispatch(a);
    }
    return a;
}
