// The track search set against a plain breadth-first search over an adjacency array of the same
// graph, built once: a ladder of two rails with a crossover switch every ten pieces, and a chain of
// 5000 pieces for the depth of the search.
#include "transport/network/Track.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRail = 2380; // two rails and a crossover per ten pieces: 4998 tracks

struct Graph {
    std::vector<Track*> tracks;
    Track* start = nullptr;
    Track* target = nullptr;
    ~Graph() {
        for (Track* t : tracks)
            delete t;
    }
    Track* Add(float x1, float y1, float x0, float y0, int kind) {
        Track* t = new Track(x1, y1, 0, x0, y0, 0, kind);
        tracks.push_back(t);
        return t;
    }
};

void Join(Track* a, int ea, Track* b, int eb) {
    ea == 0 ? a->AddNext(b) : a->AddPrev(b);
    eb == 0 ? b->AddNext(a) : b->AddPrev(a);
}

void Ladder(Graph& g) {
    std::vector<Track*> a, b;
    for (int i = 0; i < kRail; ++i) {
        a.push_back(g.Add(20.0f * i, 0, 20.0f * (i + 1), 0, kTrackPlain));
        b.push_back(g.Add(20.0f * i, 20, 20.0f * (i + 1), 20, kTrackPlain));
        if (i > 0) {
            Join(a[i - 1], 0, a[i], 1);
            Join(b[i - 1], 0, b[i], 1);
        }
    }
    // A crossover leaves one rail at the end of piece i and joins the other two pieces on.
    for (int i = 9; i + 2 < kRail; i += 10) {
        const bool down = (i / 10) % 2 == 0;
        std::vector<Track*>& from = down ? a : b;
        std::vector<Track*>& to = down ? b : a;
        const float x = 20.0f * (i + 1);
        Track* t = g.Add(x, down ? 0.0f : 20.0f, x + 20, down ? 20.0f : 0.0f, kTrackTurn);
        Join(from[i], 0, t, 1);
        Join(t, 0, to[i + 2], 1);
    }
    g.start = a.front();
    g.target = b.back();
}

void Chain(Graph& g) {
    for (int i = 0; i < kTrackPoolSize; ++i) {
        g.Add(2.0f * i, 0, 2.0f * (i + 1), 0, kTrackPlain);
        if (i > 0)
            Join(g.tracks[i - 1], 0, g.tracks[i], 1);
    }
    g.start = g.tracks.front();
    g.target = g.tracks.back();
}

void FindPath(benchmark::State& state, void (*build)(Graph&)) {
    Graph g;
    build(g);
    int32_t length = 0;
    const uint32_t calls = TheTrackSearchCounters.calls;
    for (auto _ : state) {
        int out = 0;
        length = g.start->FindPath(g.target, 0, nullptr, &out, 1);
        benchmark::DoNotOptimize(length);
    }
    if (length >= kNoWay)
        state.SkipWithError("no way found");
    state.counters["tracks"] = static_cast<double>(g.tracks.size());
    state.counters["length"] = length;
    state.counters["visits"] =
        static_cast<double>(TheTrackSearchCounters.calls - calls) / static_cast<double>(state.iterations());
}

void BM_FindPath_Ladder5k(benchmark::State& state) {
    FindPath(state, Ladder);
}
BENCHMARK(BM_FindPath_Ladder5k);

// The same search right after a link changed, as when a rail is laid: the search's array form of
// the graph is made again first.
void BM_FindPath_Ladder5k_Relinked(benchmark::State& state) {
    Graph g;
    Ladder(g);
    Track* a = g.tracks[0];
    Track* b = g.tracks[2]; // the first piece's neighbour on its rail
    int32_t length = 0;
    for (auto _ : state) {
        a->Unlink(b);
        Join(a, 0, b, 1);
        int out = 0;
        length = g.start->FindPath(g.target, 0, nullptr, &out, 1);
        benchmark::DoNotOptimize(length);
    }
    if (length >= kNoWay)
        state.SkipWithError("no way found");
}
BENCHMARK(BM_FindPath_Ladder5k_Relinked);

void BM_FindPath_Chain5k(benchmark::State& state) {
    FindPath(state, Chain);
}
BENCHMARK(BM_FindPath_Chain5k);

// The same ladder as an adjacency array over (track, end left through), searched breadth first.
void BM_Bfs_Ladder5k(benchmark::State& state) {
    Graph g;
    Ladder(g);
    const int n = static_cast<int>(g.tracks.size());
    std::vector<int> first(2 * n + 1, 0), edges;
    auto indexOf = [&](const Track* t) { return static_cast<int>(t->PoolIndex()); };
    std::vector<int> slot(TrackPool.capacity, -1);
    for (int i = 0; i < n; ++i)
        slot[indexOf(g.tracks[i])] = i;
    for (int i = 0; i < n; ++i)
        for (int e = 0; e < 2; ++e) {
            first[2 * i + e] = static_cast<int>(edges.size());
            Track* t = g.tracks[i];
            for (Track* l : t->LinksAt(e))
                if (l)
                    edges.push_back(2 * slot[indexOf(l)] + l->FarEnd(t->x[e], t->y[e]));
        }
    first[2 * n] = static_cast<int>(edges.size());
    const int start = 2 * slot[indexOf(g.start)], target = slot[indexOf(g.target)];
    std::vector<int> queue(2 * n), depth(2 * n);
    int found = -1;
    for (auto _ : state) {
        std::fill(depth.begin(), depth.end(), -1);
        int head = 0, tail = 0;
        queue[tail++] = start;
        depth[start] = 0;
        found = -1;
        while (head < tail && found < 0) {
            const int v = queue[head++];
            for (int k = first[v]; k < first[v + 1]; ++k) {
                const int w = edges[k];
                if (w / 2 == target) {
                    found = depth[v] + 1;
                    break;
                }
                if (depth[w] < 0) {
                    depth[w] = depth[v] + 1;
                    queue[tail++] = w;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    if (found < 0)
        state.SkipWithError("no way found");
    state.counters["steps"] = found;
}
BENCHMARK(BM_Bfs_Ladder5k);

} // namespace
