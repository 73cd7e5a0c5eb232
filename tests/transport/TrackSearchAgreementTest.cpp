// The track search against a plain recursive transcription of the same depth-first search over the
// records' own links (memo per track end, cut at ends being searched, ties to link 0): the same
// length and the same out end on ladders, rings and switches, with and without a line, and again
// after the links and ends change between searches.
#include "TrackGraph.h"

#include "host/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace tracktest;

namespace {

class PlainSearch {
public:
    PlainSearch(const Track* target, const TransPath* line) : target_(target), line_(line) {}

    int32_t Find(Track* t, int end, int* out) {
        if (t == target_)
            return kNoWay; // the out end is left as it was
        const auto key = std::make_pair(static_cast<const Track*>(t), end);
        if (auto it = memo_.find(key); it != memo_.end() && it->second.first != 0) {
            *out = it->second.second;
            return it->second.first;
        }
        memo_[key] = {kNoWay, end};
        *out = end;
        if (line_)
            for (TrackLink* n = t->locks[end]; n; n = n->next) {
                const auto* train = static_cast<const TrainDUnitClass*>(n->value);
                if (train && train->line == line_) {
                    const int other = 1 - end;
                    const auto r = -static_cast<int32_t>(std::fabs(t->x[other] - train->position[0]) +
                                                         std::fabs(t->y[other] - train->position[1]));
                    memo_[key] = {r, end};
                    return r;
                }
            }
        Track* const* links = t->LinksAt(end);
        if (!links[0] && !links[1])
            return kNoWay;
        for (int s = 0; s < 2; ++s)
            if (links[s] && links[s] == target_) {
                *out = links[s]->FarEnd(t->x[end], t->y[end]);
                memo_[key] = {t->Length(), *out};
                return t->Length();
            }
        int32_t r[2];
        int o[2];
        for (int s = 0; s < 2; ++s) {
            o[s] = end;
            r[s] = links[s] ? Find(links[s], links[s]->FarEnd(t->x[end], t->y[end]), &o[s]) : kNoWay;
        }
        const int pick = line_ ? (std::abs(r[1]) < std::abs(r[0]) ? 1 : 0) : (r[1] < r[0] ? 1 : 0);
        int32_t result = r[pick];
        if (result >= 0)
            result = std::min(result + t->Length(), kNoWay);
        else
            result -= t->Length();
        memo_[key] = {result, o[pick]};
        *out = o[pick];
        return result;
    }

private:
    const Track* target_;
    const TransPath* line_;
    std::map<std::pair<const Track*, int>, std::pair<int32_t, int>> memo_;
};

std::vector<Track*> LiveTracks() {
    std::vector<Track*> all;
    for (void* p = TrackPool.First(); p; p = TrackPool.Next())
        all.push_back(static_cast<Track*>(p));
    return all;
}

// Every ordered pair of live tracks, from both ends: the same length and out end as the plain search.
testing::AssertionResult AgreesEverywhere(const TransPath* line = nullptr) {
    const std::vector<Track*> all = LiveTracks();
    int disagreements = 0;
    std::string first;
    for (Track* s : all)
        for (Track* t : all)
            for (int end = 0; end < 2; ++end) {
                int plainOut = -1, out = -1;
                const int32_t plain = PlainSearch(t, line).Find(s, end, &plainOut);
                const int32_t found = s->FindPath(t, end, line, &out, 1);
                if (found != plain || out != plainOut) {
                    if (disagreements++ == 0)
                        first = "from " + std::to_string(s->PoolIndex()) + " end " + std::to_string(end) +
                                " to " + std::to_string(t->PoolIndex()) + ": " + std::to_string(found) + "/" +
                                std::to_string(out) + ", plainly " + std::to_string(plain) + "/" +
                                std::to_string(plainOut);
                }
            }
    if (disagreements)
        return testing::AssertionFailure() << disagreements << " searches differ, first " << first;
    return testing::AssertionSuccess();
}

// Two rails of n pieces with crossovers (TURN pieces) every fourth piece in both directions, a loop
// at the far end and a siding off one crossover: switches, loops and dead ends together.
void Ladder(int n) {
    std::vector<Track*> a = Chain(n, 20, 0);
    std::vector<Track*> b = Chain(n, 20, 40);
    for (int i = 2; i + 2 < n; i += 4) {
        const float x = 20.0f * (i + 1);
        Track* down = Piece(x, 0, x + 20, 40, kTrackTurn);
        Join(a[i], 0, down, 1);
        Join(down, 0, b[i + 2], 1);
        Track* up = Piece(x + 20, 40, x + 40, 0, kTrackTurn);
        Join(b[i + 1], 0, up, 1);
        Join(up, 0, a[i + 3], 1);
    }
    Join(a[n - 1], 0, b[n - 1], 0);
    Track* siding = Piece(60, 20, 60, 0);
    Join(siding, 1, a[2], 1);
}

TEST_F(TrackTest, SearchAgreesWithThePlainSearchOnLaddersRingsAndSwitches) {
    Ladder(14);
    EXPECT_TRUE(AgreesEverywhere());
    DeleteAllTracks();

    // A ring with a spur at a switch, and a ring with a chord across it.
    std::vector<Track*> ring = Square(3);
    Track* spur = Piece(40, 0, 40, -20, kTrackTurn);
    Join(ring[1], 0, spur, 1);
    std::vector<Track*> other = Square(2);
    for (Track* t : other)
        t->Move(200, 0);
    Track* chord = Piece(220, 0, 220, 40, kTrackTurn);
    Join(other[0], 0, chord, 1);
    Join(chord, 0, other[5], 1);
    EXPECT_TRUE(AgreesEverywhere());
}

TEST_F(TrackTest, SearchAgreesWithThePlainSearchOnRandomGraphs) {
    host::srand(31);
    for (int round = 0; round < 6; ++round) {
        // Pieces on a small grid joined at random ends: many loops, switches and one-way joins.
        std::vector<Track*> all;
        for (int i = 0; i < 18; ++i) {
            const float x = 20.0f * static_cast<float>(host::rand() % 5);
            const float y = 20.0f * static_cast<float>(host::rand() % 5);
            const bool alongX = host::rand() & 1;
            const int kind = host::rand() % 3 ? kTrackPlain : kTrackTurn;
            all.push_back(Piece(x, y, alongX ? x + 20 : x, alongX ? y : y + 20, kind));
        }
        for (int k = 0; k < 30; ++k) {
            Track* a = all[static_cast<size_t>(host::rand()) % all.size()];
            Track* b = all[static_cast<size_t>(host::rand()) % all.size()];
            if (a == b)
                continue;
            if (k % 5 == 0)
                (host::rand() & 1 ? a->AddNext(b) : a->AddPrev(b)); // named one way only
            else
                Join(a, host::rand() & 1, b, host::rand() & 1);
        }
        EXPECT_TRUE(AgreesEverywhere()) << "round " << round;
        DeleteAllTracks();
    }
}

TEST_F(TrackTest, SearchWithALineAgreesWithThePlainSearch) {
    Ladder(10);
    std::vector<Track*> all = LiveTracks();
    TrainDUnitClass mine, theirs;
    auto* line = reinterpret_cast<TransPath*>(&mine); // any address names a line
    mine.line = line;
    theirs.line = reinterpret_cast<TransPath*>(&theirs);
    mine.position[0] = 70, mine.position[1] = 10;
    theirs.position[0] = 130, theirs.position[1] = 40;
    all[3]->AddLockEntry(&mine, 0);
    all[11]->AddLockEntry(&mine, 1);
    all[7]->AddLockEntry(&theirs, 0);
    EXPECT_TRUE(AgreesEverywhere(line));
    for (Track* t : all) {
        t->ReleaseLocks(&mine);
        t->ReleaseLocks(&theirs);
    }
    mine.line = theirs.line = nullptr; // the addresses stood for lines that do not exist
}

TEST_F(TrackTest, SearchFollowsTheLinksAndEndsAsTheyChange) {
    std::vector<Track*> c = Chain(6);
    Track* detour = Piece(40, 0, 40, 20, kTrackTurn);
    auto way = [&] { return c[0]->FindPath(c[5], 0, nullptr, nullptr, 1); };
    EXPECT_EQ(5 * 21, way());

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a link dropped", [&] { c[2]->Unlink(c[3]); }},
        {"a link added", [&] { Join(c[2], 0, detour, 1); }},
        {"a link replaced", [&] { c[2]->ReplaceLink(detour, c[3]), c[3]->AddPrev(c[2]); }},
        {"a track moved", [&] { c[1]->Move(-30, 0); }}, // now entered by its other end
        {"a track set anew", [&] { c[1]->Set(20, 0, 0, 100, 0, 0, kTrackPlain); }},
        {"a track spliced out", [&] { c[3]->Splice(c[2], c[4]); }},
        {"a track deleted",
         [&] {
             delete c[4];
             c[4] = nullptr;
         }},
        {"a new track in a freed slot",
         [&] {
             c[4] = Piece(80, 0, 100, 0);
             Join(c[2], 0, c[4], 1);
             Join(c[4], 0, c[5], 1);
         }},
        {"a link written directly",
         [&] {
             c[2]->next[0] = nullptr;
             c[4]->prev[0] = nullptr;
             Track::GraphChanged();
         }},
    };
    // What the plain search answers toward c5 from every end of every live track.
    auto plainly = [&] {
        std::map<std::pair<Track*, int>, std::pair<int32_t, int>> all;
        for (Track* s : LiveTracks())
            for (int end = 0; end < 2; ++end) {
                int out = -1;
                const int32_t r = PlainSearch(c[5], nullptr).Find(s, end, &out);
                all[{s, end}] = {r, out};
            }
        return all;
    };
    for (const Step& step : steps) {
        const auto before = plainly();
        way(); // a search before the change, so that what it kept is there to be misread
        step.change();
        const auto after = plainly();
        EXPECT_NE(before, after) << step.what << " changes no way: it could not show a stale graph";
        for (const auto& [start, expected] : after) {
            int out = -1;
            EXPECT_EQ(expected.first, start.first->FindPath(c[5], start.second, nullptr, &out, 1))
                << step.what << ", from " << start.first->PoolIndex() << " end " << start.second;
            EXPECT_EQ(expected.second, out) << step.what;
        }
    }
}

} // namespace

namespace {

// The search makes its arrays again while a caller walks the pool's used list, whose cursor is the
// pool's own: the walk must still meet every track.
TEST_F(TrackTest, SearchInsideAWalkOfThePoolLeavesTheWalkWhole) {
    std::vector<Track*> c = Chain(8);
    int walked = 0;
    for (void* p = TrackPool.First(); p; p = TrackPool.Next()) {
        static_cast<Track*>(p)->Move(0, 0); // a change, so that the search makes its arrays again
        EXPECT_EQ(7 * 21, c[0]->FindPath(c[7], 0, nullptr, nullptr, 1));
        ++walked;
    }
    EXPECT_EQ(8, walked);
}

} // namespace
