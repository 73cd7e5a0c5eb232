/*
 * Synthesises music and sound effects sample by sample and writes them as wave files. Generators
 * add floating-point samples into a Track, which mixes by summing; its Render then scales the
 * whole buffer to a chosen peak and converts it to 16-bit. Music goes from a Piece through
 * Compose, which places notes and drum hits on a wrapping stereo track, while most effects are
 * shaped by a small function run over a non-wrapping one. Random choices come from generators
 * seeded with fixed numbers, so the order of draws is part of the result. WriteSounds runs
 * everything and reports whether each file was written.
 */
#include "Sounds.h"

#include "Canvas.h"
#include "Writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace datagen {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;

// Equal temperament around MIDI note 69 at 440 Hz, twelve notes to the octave: note 60 gives 440 *
// 2^(-9/12), about 261.6 Hz.
double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A mono or stereo buffer that wraps around: what rings past the end sounds at the start, so music loops.
class Track {
public:
    Track(int frames, bool wrap) : left_(frames, 0.0), right_(frames, 0.0), wrap_(wrap) {}
    int Frames() const { return static_cast<int>(left_.size()); }
    // Mixes by adding, so overlapping notes may go far beyond 1.0 here; Render brings the level
    // down afterwards. Pan runs from -1 (left) to 1 (right), and the centre gives both channels
    // the full value: pan 0.4 gives 0.6 v left and 1.4 v right.
    void Add(int frame, double v, double pan = 0.0) {
        // The remainder keeps the sign of a negative frame, hence the second one: in a track of
        // 100 frames, -1 becomes 99 and 105 becomes 5. A wrapping track must have at least one
        // frame, or this divides by zero.
        if (wrap_)
            frame = ((frame % Frames()) + Frames()) % Frames();
        else if (frame < 0 || frame >= Frames())
            return;
        left_[frame] += v * (1.0 - pan) * 0.5 * 2;
        right_[frame] += v * (1.0 + pan) * 0.5 * 2;
    }
    // Normalises to the loudest sample of either channel, so only the balance between notes
    // matters to the callers, not their absolute level. With a gain of 0.7 the peak lands at 0.7 *
    // 32000 = 22400.
    std::vector<int16_t> Render(bool stereo, double gain) const {
        // The tiny starting peak keeps a silent track from dividing by zero.
        double peak = 1e-9;
        for (int i = 0; i < Frames(); ++i)
            peak = std::max({peak, std::abs(left_[i]), std::abs(right_[i])});
        double g = gain / peak;
        std::vector<int16_t> out;
        out.reserve(left_.size() * (stereo ? 2 : 1));
        auto s16 = [g](double v) {
            return static_cast<int16_t>(std::lround(std::clamp(v * g, -1.0, 1.0) * 32000));
        };
        for (int i = 0; i < Frames(); ++i) {
            if (stereo) {
                out.push_back(s16(left_[i]));
                out.push_back(s16(right_[i]));
            } else {
                // The peak was measured per channel, so averaging panned material can come out
                // quieter than the gain asks for; centred material keeps its level.
                out.push_back(s16((left_[i] + right_[i]) / 2));
            }
        }
        return out;
    }

private:
    std::vector<double> left_, right_;
    bool wrap_;
};

// Note handles Lead in the default branch of both its switches, so a voice added here sounds like
// Lead, without its vibrato, until it gets cases of its own.
enum class Voice { Bell, Pluck, Pad, Bass, Lead };

// Adds one note as oscillator times envelope times velocity. Start and length are in seconds. Bell
// and Pluck decay from the moment they are struck, so for them length only decides where the
// samples stop; the other voices fade once length has passed.
void Note(Track& t, double start, double length, int midi, double velocity, Voice voice, double pan) {
    const double f = NoteHz(midi);
    const int s0 = static_cast<int>(start * kRate);
    // Extra time after length for the fade. It runs past the note's slot, and on a wrapping track
    // past the loop point into the first bar.
    const double release = voice == Voice::Pad ? 0.5 : voice == Voice::Bell ? 1.2 : 0.15;
    const int n = static_cast<int>((length + release) * kRate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        double tt = i / double(kRate);
        double env;
        switch (voice) {
        case Voice::Bell:
            env = std::min(1.0, tt / 0.004) * std::exp(-tt * 3.2);
            break;
        case Voice::Pluck:
            env = std::min(1.0, tt / 0.003) * std::exp(-tt * 7.0);
            break;
        case Voice::Pad:
            env = std::min(1.0, tt / 0.25) * (tt < length ? 1.0 : std::exp(-(tt - length) * 6));
            break;
        case Voice::Bass:
            env = std::min(1.0, tt / 0.005) * std::exp(-tt * 2.5) *
                  (tt < length ? 1.0 : std::exp(-(tt - length) * 25));
            break;
        default:
            // Sinks from 1.0 to 0.7 over the length, and the fade starts from the same 0.7, so
            // there is no jump between the two halves.
            env = std::min(1.0, tt / 0.02) *
                  (tt < length ? 1.0 - 0.3 * tt / length : 0.7 * std::exp(-(tt - length) * 18));
            break;
        }
        // Stops once the note is inaudible. The time test is needed because every envelope starts
        // at zero and would otherwise end the note on its first sample.
        if (env < 1e-4 && tt > 0.05)
            break;
        double vib =
            voice == Voice::Lead ? 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * tt) * std::min(1.0, tt * 3) : 1.0;
        // Phase is accumulated rather than computed from time, so the vibrato bends the pitch
        // without breaking the waveform.
        phase += 2 * kPi * f * vib / kRate;
        double v;
        switch (voice) {
        case Voice::Bell:
            // A sine whose phase is modulated at twice its own frequency; the modulation dies
            // away, so the strike is bright and the tail nearly pure.
            v = std::sin(phase + 1.8 * std::exp(-tt * 4) * std::sin(2 * phase)) * 0.8 +
                0.2 * std::sin(3 * phase) * std::exp(-tt * 6);
            break;
        case Voice::Pluck:
            v = std::sin(phase) + 0.3 * std::sin(2 * phase) * std::exp(-tt * 10);
            break;
        case Voice::Pad:
            // The arcsine of a sine is a triangle wave. The second one runs 0.3 % sharp, so the
            // two drift slowly in and out of phase.
            v = (std::asin(std::sin(phase)) + std::asin(std::sin(phase * 1.003 + 1.0))) * 0.35;
            break;
        case Voice::Bass:
            v = std::asin(std::sin(phase)) * 0.9 + 0.25 * std::sin(2 * phase);
            break;
        default:
            v = std::sin(phase) * 0.7 + 0.22 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
            break;
        }
        t.Add(s0 + i, v * env * velocity, pan);
    }
}

void Kick(Track& t, double start, double velocity) {
    int s0 = static_cast<int>(start * kRate);
    double phase = 0;
    for (int i = 0; i < kRate / 5; ++i) {
        double tt = i / double(kRate);
        // The pitch drops from 135 Hz towards 45 Hz, which gives the thump.
        phase += 2 * kPi * (45 + 90 * std::exp(-tt * 30)) / kRate;
        t.Add(s0 + i, std::sin(phase) * std::exp(-tt * 18) * velocity);
    }
}

void Hat(Track& t, double start, double velocity, Rng& rng) {
    int s0 = static_cast<int>(start * kRate);
    double prev = 0;
    for (int i = 0; i < kRate / 25; ++i) {
        double tt = i / double(kRate);
        double n = rng.Unit() * 2 - 1;
        // The difference of neighbouring noise samples removes the low frequencies and leaves the
        // hiss.
        double hp = n - prev;
        prev = n;
        t.Add(s0 + i, hp * std::exp(-tt * 90) * velocity, 0.3);
    }
}

struct Piece {
    const char* name;
    int bpm;
    int tonic; // MIDI note of the key's tonic (around middle C)
    bool minor;
    int chords[8]; // scale degrees 0..6 of the bar chords
    int bars;
    Voice lead;
    uint32_t seed;
    bool drums;
};

// Turns a scale degree, counted from 0 and possibly outside one octave, into a MIDI note. The
// division rounds down for negatives so that the table index stays within 0..6: degree 9 is octave
// 1, step 2, or tonic + 16 in major; degree -1 is octave -1, step 6, or tonic - 1.
int ScaleNote(int tonic, bool minor, int degree) {
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - octave * 7;
    return tonic + 12 * octave + (minor ? minorScale[d] : major[d]);
}

std::vector<int16_t> Compose(const Piece& p) {
    const double beat = 60.0 / p.bpm;
    const double bar = 4 * beat;
    // The loop is exactly the bars long, with no room for tails, since those wrap: 8 bars at 120
    // bpm last 16 s, or 352800 frames.
    const int frames = static_cast<int>(std::lround(p.bars * bar * kRate));
    Track t(frames, true);
    // Melody and hats draw from this one generator in turn, so changing how many numbers a hat
    // uses changes the melody of the bars after it.
    Rng rng(p.seed);
    int prevDegree = 4;
    for (int b = 0; b < p.bars; ++b) {
        int root = p.chords[b % 8];
        double t0 = b * bar;
        // Pad chord, spread across the stereo field.
        for (int k = 0; k < 3; ++k)
            Note(t, t0, bar - 0.05, ScaleNote(p.tonic - 12, p.minor, root + 2 * k), 0.16, Voice::Pad,
                 (k - 1) * 0.5);
        // Bass: root on 1 and 3, fifth on the offbeats.
        for (int q = 0; q < 4; ++q) {
            int deg = q % 2 == 0 ? root : root + 4;
            Note(t, t0 + q * beat, beat * 0.8, ScaleNote(p.tonic - 24, p.minor, deg), q == 0 ? 0.5 : 0.35,
                 Voice::Bass, 0);
        }
        // Arpeggio of plucks in eighths.
        static const int arp[8] = {0, 2, 4, 7, 4, 2, 4, 2};
        for (int e = 0; e < 8; ++e)
            Note(t, t0 + e * beat / 2, beat / 2, ScaleNote(p.tonic, p.minor, root + arp[e]), 0.12,
                 Voice::Pluck, 0.4);
        // Melody: chord tones on strong beats, steps between; the last bar comes home to the tonic.
        for (int e = 0; e < 8; ++e) {
            // The draw comes before the offbeat test, so every eighth uses up a number, though
            // only offbeats can become rests.
            if (rng.Range(0, 9) < 2 && e % 2 == 1)
                continue;
            int degree;
            if (b == p.bars - 1 && e >= 6) {
                degree = e == 6 ? 1 : 0;
                if (e == 7)
                    continue;
            } else if (e % 2 == 0) {
                static const int tones[3] = {0, 2, 4};
                degree = root + tones[rng.Range(0, 2)];
                // Moves the chord tone by octaves (seven degrees) until it is within four degrees
                // of the previous note: after 1, a 9 becomes 2. A shift of seven cannot overshoot
                // the other limit, so the two loops never undo each other.
                while (degree - prevDegree > 4)
                    degree -= 7;
                while (prevDegree - degree > 4)
                    degree += 7;
            } else {
                degree = prevDegree + (rng.Range(0, 1) ? 1 : -1);
            }
            // Keeps the tune within about an octave and a half; a step below 0 repeats the 0.
            degree = std::clamp(degree, 0, 11);
            double len = (b == p.bars - 1 && e == 6) ? beat : beat / 2 * 0.9;
            Note(t, t0 + e * beat / 2, len, ScaleNote(p.tonic + 12, p.minor, degree), 0.28, p.lead, -0.2);
            prevDegree = degree;
        }
        if (p.drums)
            for (int q = 0; q < 4; ++q) {
                if (q % 2 == 0)
                    Kick(t, t0 + q * beat, 0.45);
                Hat(t, t0 + q * beat + beat / 2, 0.12, rng);
            }
    }
    return t.Render(true, 0.7);
}

// ------------------------------------------------------------------ effects

std::vector<int16_t> Effect(double seconds, uint32_t seed,
                            double (*shape)(double t, double n, double& state)) {
    // The shape gets the time in seconds, a noise value and a state that lasts from sample to
    // sample, used as a filter memory or a phase. It is a plain function pointer, so the lambdas
    // passed in cannot capture anything.
    Track t(static_cast<int>(seconds * kRate), false);
    Rng rng(seed);
    double state = 0;
    for (int i = 0; i < t.Frames(); ++i)
        t.Add(i, shape(i / double(kRate), rng.Unit() * 2 - 1, state));
    return t.Render(false, 0.8);
}

std::vector<int16_t> Chime(bool rising) {
    Track t(static_cast<int>(0.9 * kRate), false);
    static const int notes[4] = {72, 76, 79, 84};
    for (int k = 0; k < 4; ++k)
        Note(t, k * 0.07, 0.1, notes[rising ? k : 3 - k], 0.5, Voice::Bell, 0);
    return t.Render(false, 0.7);
}

std::vector<int16_t> Sweep(double f0, double f1, double seconds) {
    Track t(static_cast<int>(seconds * kRate), false);
    double phase = 0;
    for (int i = 0; i < t.Frames(); ++i) {
        double tt = i / double(t.Frames());
        // Glides by equal ratios, so the pitch falls evenly to the ear: from 900 to 220 Hz it
        // passes about 445 Hz halfway. Both frequencies must be above zero.
        double f = f0 * std::pow(f1 / f0, tt);
        phase += 2 * kPi * f / kRate;
        double env = std::min(1.0, tt * 40) * (1 - tt) * (1 - tt);
        t.Add(i, (std::sin(phase) + 0.3 * std::sin(2 * phase)) * env);
    }
    return t.Render(false, 0.7);
}

std::vector<int16_t> Rain() {
    // Two seconds of soft rain that loops: filtered noise and scattered drops on a wrapping track.
    const int frames = 2 * kRate;
    Track t(frames, true);
    Rng rng(4242);
    double lp = 0, lp2 = 0;
    // Run the filter once around first so that the loop point carries no step.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < frames; ++i) {
            double n = rng.Unit() * 2 - 1;
            // Two smoothing filters in a row; subtracting part of the slower one thins out the low
            // rumble.
            lp += (n - lp) * 0.25;
            lp2 += (lp - lp2) * 0.5;
            if (pass == 1)
                t.Add(i, (lp - lp2 * 0.6) * 0.5);
        }
    for (int d = 0; d < 160; ++d) {
        int at = rng.Range(0, frames - 1);
        double f = 1800 + rng.Range(0, 2500);
        double v = 0.15 + rng.Unit() * 0.25;
        for (int i = 0; i < kRate / 60; ++i) {
            double tt = i / double(kRate);
            // Each drop is a chirp of about 17 ms whose pitch falls to roughly a third of f. Drops
            // near the end wrap to the start.
            t.Add(at + i, std::sin(2 * kPi * f * tt * (1 - tt * 20)) * std::exp(-tt * 300) * v);
        }
    }
    return t.Render(false, 0.5);
}

bool Save(const std::filesystem::path& folder, const char* name, const std::vector<int16_t>& s,
          int channels) {
    bool ok = WriteWave(folder / name, s, channels, kRate);
    if (!ok)
        std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", (folder / name).c_str());
    return ok;
}

} // namespace

bool WriteSounds(const std::filesystem::path& folder) {
    static const Piece pieces[5] = {
        {"music1.wav", 92, 60, false, {0, 5, 3, 4, 0, 5, 3, 4}, 4, Voice::Bell, 11, false},
        {"music2.wav", 108, 67, false, {0, 4, 5, 3, 0, 4, 5, 3}, 4, Voice::Lead, 23, true},
        {"music3.wav", 88, 57, true, {0, 5, 2, 6, 0, 5, 2, 6}, 4, Voice::Bell, 37, false},
        {"music4.wav", 120, 65, false, {0, 3, 1, 4, 0, 3, 1, 4}, 8, Voice::Lead, 41, true},
        {"music5.wav", 100, 62, false, {0, 2, 3, 4, 0, 2, 3, 4}, 4, Voice::Lead, 53, true},
    };
    bool ok = true;
    // The &= does not short-circuit, so one failed file does not keep the rest from being written.
    for (const Piece& p : pieces)
        ok &= Save(folder, p.name, Compose(p), 2);

    ok &= Save(folder, "Open01-1.wav", Chime(true), 1);
    ok &= Save(folder, "Open01-2.wav", Chime(false), 1);
    ok &= Save(folder, "Lock01.wav",
               Effect(0.09, 1,
                      [](double t, double n, double&) {
                          return (std::sin(2 * kPi * 1400 * t) * 0.6 + n * 0.4) * std::exp(-t * 70) +
                                 std::sin(2 * kPi * 220 * t) * std::exp(-t * 40) * 0.5;
                      }),
               1);
    ok &= Save(folder, "ButtonDown.wav",
               Effect(0.07, 2,
                      [](double t, double, double& ph) {
                          ph += 2 * kPi * (900 - 2500 * t) / kRate;
                          return std::sin(ph) * std::exp(-t * 45) * std::min(1.0, t * 800);
                      }),
               1);
    ok &= Save(folder, "Bomb01.wav",
               Effect(1.4, 3,
                      [](double t, double n, double& lp) {
                          // The filter factor falls from 0.35 towards 0.05, so the blast starts
                          // harsh and turns into a dull rumble.
                          lp += (n - lp) * (0.05 + 0.3 * std::exp(-t * 4));
                          return lp * std::exp(-t * 2.6) * 2 +
                                 std::sin(2 * kPi * (40 + 60 * std::exp(-t * 8)) * t) * std::exp(-t * 5);
                      }),
               1);
    ok &= Save(folder, "Bump.wav",
               Effect(0.25, 4,
                      [](double t, double n, double& lp) {
                          lp += (n - lp) * 0.1;
                          return std::sin(2 * kPi * (50 + 80 * std::exp(-t * 25)) * t) * std::exp(-t * 16) +
                                 lp * std::exp(-t * 40);
                      }),
               1);
    ok &= Save(folder, "PutDown01.wav",
               Effect(0.9, 5,
                      [](double t, double n, double& st) {
                          // A pop, then crackling sparks.
                          double pop = n * std::exp(-t * 60) * 1.5;
                          // Steps around the unit interval with some jitter; about one sample in
                          // fifty lands below 0.02 and becomes a spark.
                          st = std::fmod(st + 0.61803 + n * 0.1, 1.0);
                          // Sparks fade in over the first 0.1 s, by which time the pop has died
                          // away.
                          double crackle = (st < 0.02 ? n * 2 : 0) * std::exp(-t * 3) * std::min(1.0, t * 10);
                          return pop + crackle;
                      }),
               1);
    ok &= Save(folder, "Shrink01-1.wav", Sweep(900, 220, 0.35), 1);
    ok &= Save(folder, "Shrink01-2.wav", Sweep(700, 150, 0.5), 1);
    ok &= Save(folder, "Rain.wav", Rain(), 1);
    return ok;
}

} // namespace datagen
