/*
 * Builds a station's track layout from text or from a saved record, and turns, moves, searches,
 * saves and frees it. ParseRut reads and checks the whole text into TrackLine records before it
 * writes a member or makes a track. A station gets its layout through the hooks set during static
 * initialization: the file is parsed at the origin and Offset then puts it in place. Save and Load
 * translate tracks through TheTrackFileIndex, so Load needs the tracks to be in that table
 * already. The layout owns its tracks, while its entries merely point at them.
 */
#include "transport/network/RailRoad.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "transport/network/Track.h"
#include "ui/controls/TextLabel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

Pool RailRoadPool(kRailRoadPoolSize, sizeof(RailRoad), alignof(RailRoad));

namespace {

constexpr int kHeaderWords = 5;
constexpr int kWordsPerTrack = 12; // number, two points, four link numbers, kind
// Entries are free ends, two per track at most.
constexpr int kMaxEntriesPerTrack = 2;

// Splits the text into words once and then hands them out in order. A read uses up its word even
// when it fails, and an empty word means that the text is at its end.
class Words {
public:
    Words(const char* text, size_t size) {
        size_t i = 0;
        while (i < size) {
            while (i < size && IsBlank(text[i]))
                ++i;
            const size_t start = i;
            while (i < size && !IsBlank(text[i]))
                ++i;
            if (i > start)
                words_.emplace_back(text + start, i - start);
        }
    }
    size_t Left() const { return words_.size() - at_; }
    std::string Word() { return at_ < words_.size() ? words_[at_++] : std::string(); }
    bool Int(long* v, long low, long high) {
        const std::string w = Word();
        if (w.empty())
            return false;
        char* end = nullptr;
        // strtol reports overflow through errno but does not reset it on success, so it is cleared
        // first. The end pointer must reach the end of the word, which refuses "12a".
        errno = 0;
        *v = std::strtol(w.c_str(), &end, 10);
        return errno == 0 && *end == '\0' && *v >= low && *v <= high;
    }
    bool Float(float* v) {
        const std::string w = Word();
        if (w.empty())
            return false;
        char* end = nullptr;
        *v = std::strtof(w.c_str(), &end);
        // A number too large for a float comes back infinite and is refused here, so errno is not
        // needed.
        return *end == '\0' && std::isfinite(*v) && std::fabs(*v) < 1e6f;
    }

private:
    static bool IsBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    }
    std::vector<std::string> words_;
    size_t at_ = 0;
};

// One track as the text gives it, with end 1 before end 0. Link number 0 means no link; links0
// become next tracks and links1 previous ones.
struct TrackLine {
    long number = 0;
    float x1 = 0, y1 = 0, x0 = 0, y0 = 0;
    long level1 = 0, level0 = 0;
    long links0[2] = {0, 0};
    long links1[2] = {0, 0};
    int kind = 0;
};

void Trace(const char* format, int a, int b, int c, int d, int e) {
    if (TraceLabel)
        TraceLabel->Printf(format, a, b, c, d, e);
}

void PutU16(std::string& out, uint16_t v) {
    // The low byte goes first whatever the host's byte order: 0x1234 is written as 34 12.
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

void* RailRoad::operator new(std::size_t) noexcept {
    return RailRoadPool.New();
}

void RailRoad::operator delete(void* record) noexcept {
    RailRoadPool.Delete(record);
}

namespace {

// A rail station's layout exists wherever the layouts are linked in, so the hooks are set before any
// station can be made.
const bool kStationLayoutHooks = [] {
    TheStationHooks.newLayout = [](StationUnitClass* station) {
        auto* layout = new RailRoad();
        layout->LoadRut(station->kind->GetName(), 0, 0, station->direction);
        // The move is left to Offset because LoadRut's ox and oy shift the tracks but not the
        // entries. A station at x = 5 gives 100, which moves tracks by 80 and entries by 5 tiles.
        layout->Offset(20.0f * station->x, 20.0f * station->y);
        return layout;
    };
    TheStationHooks.deleteLayout = [](RailRoad* layout) { delete layout; };
    TheStationHooks.layoutEntryAt = [](RailRoad* layout, int x, int y) {
        return layout->FindEntry(x, y) ? 1 : 0;
    };
    return true;
}();

} // namespace

RailRoad::RailRoad() = default;

RailRoad::RailRoad(std::FILE* file) {
    Load(file);
}

RailRoad::~RailRoad() {
    Release();
}

// Can run on an empty layout and can run twice, since it resets all it frees. A null track, which
// Load may leave, is harmless to delete.
void RailRoad::Release() {
    if (tracks)
        for (int i = 0; i < trackCount; ++i)
            delete tracks[i]; // each detaches itself from its neighbours
    delete[] tracks;
    delete[] entries;
    tracks = nullptr;
    entries = nullptr;
    trackCount = 0;
    entryCount = 0;
}

bool RailRoad::LoadRut(const char* name, float ox, float oy, int direction) {
    if (trackCount > 0)
        return false;
    const std::string path = std::string("Description\\") + name + ".rut";
    std::FILE* f = host::OpenFile(path.c_str(), "rb", host::PathSource::Data);
    if (!f)
        return false;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, got);
    std::fclose(f);
    return ParseRut(text.data(), text.size(), path.c_str(), ox, oy, direction);
}

bool RailRoad::ParseRut(const char* text, size_t size, const char* name, float ox, float oy, int direction) {
    // Building over existing tracks would overwrite the pointers that own them.
    if (trackCount > 0)
        return false;
    Words in(text, size);
    auto refuse = [name](const char* why) {
        DebugLog("RailRoad %s refused: %s\n", name, why);
        return false;
    };
    // The header words must be there, but their content is not looked at.
    for (int i = 0; i < kHeaderWords; ++i)
        if (in.Word().empty())
            return refuse("no header");
    long n, m, w, h;
    if (!in.Int(&n, 1, kTrackPoolSize) || !in.Int(&m, 0, INT16_MAX) || !in.Int(&w, 0, INT16_MAX) ||
        !in.Int(&h, 0, INT16_MAX))
        return refuse("bad counts");
    // Checked before the vectors are sized by n: three tracks need 36 more words.
    if (in.Left() < static_cast<size_t>(n) * kWordsPerTrack)
        return refuse("fewer tracks than counted");
    std::vector<TrackLine> lines(static_cast<size_t>(n));
    std::vector<bool> seen(static_cast<size_t>(n) + 1, false);
    for (TrackLine& t : lines) {
        if (!in.Int(&t.number, 1, n))
            return refuse("track number out of range");
        // With n lines, numbers from 1 to n and none repeated, every number occurs exactly once.
        // Later steps count on this when they index tracks and byNumber without a null check.
        if (seen[static_cast<size_t>(t.number)])
            return refuse("track number repeated");
        seen[static_cast<size_t>(t.number)] = true;
        if (!in.Float(&t.x1) || !in.Float(&t.y1) || !in.Int(&t.level1, -1000, 1000) || !in.Float(&t.x0) ||
            !in.Float(&t.y0) || !in.Int(&t.level0, -1000, 1000))
            return refuse("bad point");
        for (long* l : {&t.links0[0], &t.links0[1], &t.links1[0], &t.links1[1]})
            if (!in.Int(l, 0, n) || *l == t.number)
                return refuse("link number out of range");
        // A track named twice at one end counts as a single link, so it is added once.
        if (t.links0[0] && t.links0[0] == t.links0[1])
            t.links0[1] = 0;
        if (t.links1[0] && t.links1[0] == t.links1[1])
            t.links1[1] = 0;
        t.kind = FindTrackKind(in.Word().c_str());
    }
    // A count cut short leaves track lines unread.
    if (in.Left() > 0)
        return refuse("words after the last track");
    // Entries are the free ends: a count above theirs is a count of another layout.
    long freeEnds = 0;
    // An end is free when both its link slots are 0. Three tracks in a row have two free ends, so
    // a count of three entries would be refused.
    for (const TrackLine& t : lines)
        freeEnds += (!t.links0[0] && !t.links0[1]) + (!t.links1[0] && !t.links1[1]);
    if (m > freeEnds)
        return refuse("more entries than free ends");
    // Every link must be returned by the track it names, or deleting one of the two would leave the
    // other naming a freed track.
    std::vector<const TrackLine*> byNumber(static_cast<size_t>(n) + 1, nullptr);
    for (const TrackLine& t : lines)
        byNumber[static_cast<size_t>(t.number)] = &t;
    for (const TrackLine& t : lines)
        for (long j : {t.links0[0], t.links0[1], t.links1[0], t.links1[1]}) {
            if (!j)
                continue;
            const TrackLine& o = *byNumber[static_cast<size_t>(j)];
            bool back = false;
            for (long k : {o.links0[0], o.links0[1], o.links1[0], o.links1[1]})
                back |= k == t.number;
            if (!back)
                return refuse("link not returned");
        }
    // Tested before the first track is made, so the pool cannot run out halfway through the
    // layout.
    if (TrackPool.freeCount < static_cast<uint32_t>(n))
        return refuse("track pool full");

    // No member has been written up to here, so every refusal above leaves the layout as it was.
    // Width and height must be set before RotatePoint is called below.
    trackCount = static_cast<int16_t>(n);
    entryCount = static_cast<int16_t>(m);
    width = static_cast<int16_t>(w);
    height = static_cast<int16_t>(h);
    entries = new RailRoadEntry[static_cast<size_t>(m)]();
    tracks = new Track*[static_cast<size_t>(n)];
    // All tracks are made before any is linked, because a line may name a track that comes later
    // in the text.
    for (long i = 0; i < n; ++i)
        tracks[i] = new Track();
    int used = 0;
    for (const TrackLine& t : lines) {
        Track* k = tracks[t.number - 1];
        float x1 = t.x1, y1 = t.y1, x0 = t.x0, y0 = t.y0;
        RotatePoint(&x1, &y1, direction);
        RotatePoint(&x0, &y0, direction);
        for (long j : t.links0)
            if (j > 0)
                k->AddNext(tracks[j - 1]);
        // Free ends take entries in text order until the count is used up. There are at least as
        // many free ends as entries, so no entry stays without a track.
        if (t.links0[0] <= 0 && t.links0[1] <= 0 && used < entryCount) {
            SetEntry(x0, y0, direction, used, 1);
            entries[used++].track = k;
        }
        for (long j : t.links1)
            if (j > 0)
                k->AddPrev(tracks[j - 1]);
        if (t.links1[0] <= 0 && t.links1[1] <= 0 && used < entryCount) {
            SetEntry(x1, y1, direction, used, 0);
            entries[used++].track = k;
        }
        // Levels from 1 up are stored one higher while 0 and negative levels stay: 1 becomes 2, 2
        // becomes 3.
        const int level1 = t.level1 >= 1 ? static_cast<int>(t.level1) + 1 : static_cast<int>(t.level1);
        const int level0 = t.level0 >= 1 ? static_cast<int>(t.level0) + 1 : static_cast<int>(t.level0);
        k->Set(x1 + ox, y1 + oy, level1, x0 + ox, y0 + oy, level0, t.kind);
    }
    return true;
}

// Turns a point within the layout's unturned box. With width 60 and height 40, the point (10, 0)
// goes to (40, 10), (50, 40) and (0, 50) for directions 1, 2 and 3; other directions leave it
// alone.
void RailRoad::RotatePoint(float* px, float* py, int direction) const {
    const float x = *px, y = *py;
    switch (direction) {
    case 1:
        *px = height - y, *py = x;
        break;
    case 2:
        *px = width - x, *py = height - y;
        break;
    case 3:
        *px = y, *py = width - x;
        break;
    default:
        break;
    }
}

// Turns a free end into the tile it belongs to; side 1 is a track's end 0 and side 0 its end 1. On
// the sides chosen below, the point is first drawn back half a tile, or an end on a tile border
// would fall into the next tile. For direction 0 and side 1, (40, 30) becomes (30, 20) and so tile
// (1, 1), where x would otherwise give 2.
void RailRoad::SetEntry(float px, float py, int direction, int i, int side) {
    if (i < 0 || i >= entryCount)
        return;
    if (((direction == 0 || direction == 3) && side == 1) ||
        ((direction == 1 || direction == 2) && side == 0)) {
        px -= 10;
        py -= 10;
    }
    entries[i].x = static_cast<int16_t>(px * 0.05f);
    entries[i].y = static_cast<int16_t>(py * 0.05f);
}

void RailRoad::Offset(float dx, float dy) {
    // Tile 1 starts at world 0, so tracks move by 20 less than the station's tile times 20, while
    // entries hold tile numbers and take the full amount.
    for (int i = 0; i < trackCount; ++i)
        if (tracks[i])
            tracks[i]->Move(dx - 20, dy - 20);
    const int16_t tx = static_cast<int16_t>(dx * 0.05f), ty = static_cast<int16_t>(dy * 0.05f);
    for (int i = 0; i < entryCount; ++i)
        if (entries[i].track) {
            entries[i].x = static_cast<int16_t>(entries[i].x + tx);
            entries[i].y = static_cast<int16_t>(entries[i].y + ty);
        }
}

Track* RailRoad::FindEntry(int x, int y) const {
    // An entry without a track is passed over, so a zeroed one does not answer for tile (0, 0).
    for (int i = 0; i < entryCount; ++i)
        if (entries[i].track && entries[i].x == x && entries[i].y == y)
            return entries[i].track;
    return nullptr;
}

Track* RailRoad::GetTrack(int i) const {
    if (i < 0 || i >= trackCount || !tracks)
        return nullptr;
    return tracks[i];
}

// Writes 8 bytes of header, 2 for each track and 6 for each entry, so 10 tracks and 2 entries make
// 40 bytes. One write for the whole record lets a single comparison catch a short one.
bool RailRoad::Save(std::FILE* file) const {
    std::string out;
    PutU16(out, static_cast<uint16_t>(width));
    PutU16(out, static_cast<uint16_t>(height));
    PutU16(out, static_cast<uint16_t>(trackCount));
    PutU16(out, static_cast<uint16_t>(entryCount));
    for (int i = 0; i < trackCount; ++i)
        PutU16(out, TheTrackFileIndex.toIndex(tracks[i]));
    for (int i = 0; i < entryCount; ++i) {
        const uint16_t index = TheTrackFileIndex.toIndex(entries[i].track);
        PutU16(out, static_cast<uint16_t>(entries[i].x));
        PutU16(out, static_cast<uint16_t>(entries[i].y));
        PutU16(out, index);
        Trace("%d [%d %d] %d=>%d\n", i, entries[i].x, entries[i].y, index,
              entries[i].track ? entries[i].track->PoolIndex() : -1);
    }
    return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

bool RailRoad::Load(std::FILE* file) {
    // The old layout goes first, so a short or refused record leaves nothing behind. Members are
    // set after the whole body has been read.
    Release();
    uint8_t head[8];
    if (std::fread(head, 1, sizeof head, file) != sizeof head) {
        DebugLog("RailRoad record cut short\n");
        return false;
    }
    const auto n = static_cast<int16_t>(GetU16(head + 4));
    const auto m = static_cast<int16_t>(GetU16(head + 6));
    // Counts are read as signed, so 32768 and above turn negative and are refused. A record
    // without tracks may still hold up to two entries.
    if (n < 0 || n > kTrackPoolSize || m < 0 || m > kMaxEntriesPerTrack * (n > 0 ? n : 1)) {
        DebugLog("RailRoad record refused: counts %d %d\n", n, m);
        return false;
    }
    std::vector<uint8_t> body(static_cast<size_t>(n) * 2 + static_cast<size_t>(m) * 6);
    if (std::fread(body.data(), 1, body.size(), file) != body.size()) {
        DebugLog("RailRoad record cut short\n");
        return false;
    }
    width = static_cast<int16_t>(GetU16(head));
    height = static_cast<int16_t>(GetU16(head + 2));
    trackCount = n;
    entryCount = m;
    tracks = new Track*[static_cast<size_t>(n)];
    for (int i = 0; i < n; ++i) {
        tracks[i] = TheTrackFileIndex.toTrack(GetU16(&body[2 * static_cast<size_t>(i)]));
        // A track listed twice would be deleted twice by Release, so the later slot is emptied and
        // the other methods must accept null slots.
        for (int j = 0; j < i && tracks[i]; ++j)
            if (tracks[j] == tracks[i]) {
                DebugLog("RailRoad record names track %d twice\n", tracks[i]->PoolIndex());
                tracks[i] = nullptr; // owned once, deleted once
            }
    }
    entries = new RailRoadEntry[static_cast<size_t>(m)]();
    for (int i = 0; i < m; ++i) {
        const uint8_t* p = &body[2 * static_cast<size_t>(n) + 6 * static_cast<size_t>(i)];
        entries[i].x = static_cast<int16_t>(GetU16(p));
        entries[i].y = static_cast<int16_t>(GetU16(p + 2));
        const uint16_t index = GetU16(p + 4);
        entries[i].track = TheTrackFileIndex.toTrack(index);
        Trace("%d [%d %d] %d=>%d\n", i, entries[i].x, entries[i].y, index,
              entries[i].track ? entries[i].track->PoolIndex() : -1);
    }
    return true;
}
