/*
 * Sums the playing voices into one float buffer, then rounds and clamps that to 16-bit stereo. Mix
 * moves a voice on through its frame and phase and sets its playing and ended flags; the position
 * methods work on the same fields, so a seek takes effect at the next frame mixed. The mixer keeps
 * bare pointers and deletes none, so a voice has to be removed before it is destroyed.
 */
#include "host/Mixer.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// One source frame as two floats in 16-bit scale; mono feeds both sides.
void ReadFrame(const Voice& v, uint32_t index, float& left, float& right) {
    const uint8_t* p = v.data->data() + static_cast<size_t>(index) * v.format.BlockAlign();
    auto sample = [&](int channel) -> float {
        // 8-bit silence is 128: byte 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        if (v.format.bits == 8)
            return static_cast<float>((static_cast<int>(p[channel]) - 128) * 256);
        const uint8_t* s = p + channel * 2;
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(s[0] | (s[1] << 8))));
    };
    left = sample(0);
    right = v.format.channels == 2 ? sample(1) : left;
}

} // namespace

uint32_t Voice::FrameCount() const {
    uint32_t align = format.BlockAlign();
    if (!data || align == 0)
        return 0;
    return static_cast<uint32_t>(data->size() / align);
}

uint32_t Voice::BytePosition() const {
    if (!data)
        return 0;
    if (ended)
        return static_cast<uint32_t>(data->size());
    // The last step of a fast voice can pass the end, so the result is held to the buffer size.
    uint64_t bytes = static_cast<uint64_t>(frame) * format.BlockAlign();
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, data->size()));
}

void Voice::SetBytePosition(uint32_t bytes) {
    uint32_t align = format.BlockAlign();
    ended = false;
    frame = align == 0 ? 0 : bytes / align;
    phase = 0;
}

float GainFromVolume(int32_t hundredthsOfDb) {
    // 20 dB is a factor of 10 in amplitude, hence 2000: -2000 gives 0.1 and 0 gives 1.
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsOfDb) / 2000.0));
}

void Mixer::Add(Voice* voice) {
    // A voice listed twice would be mixed and moved on twice per call.
    if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end())
        voices_.push_back(voice);
}

void Mixer::Remove(Voice* voice) {
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::Mix(int16_t* frames, int frameCount) {
    if (frameCount <= 0)
        return;
    sum_.assign(static_cast<size_t>(frameCount) * 2, 0.0f);
    std::vector<float>& sum = sum_;
    for (Voice* v : voices_) {
        uint32_t count = v->FrameCount();
        if (!v->playing)
            continue;
        if (count == 0) {
            v->playing = false;
            v->ended = true;
            continue;
        }
        const uint32_t rate = v->format.rate;
        for (int i = 0; i < frameCount; ++i) {
            if (v->frame >= count) {
                if (!v->looping) {
                    v->playing = false;
                    v->ended = true;
                    break;
                }
                // The overshoot is kept: frame 101 of 100 goes on at 1, not 0.
                v->frame %= count;
            }
            float l0, r0;
            ReadFrame(*v, v->frame, l0, r0);
            if (resampling_ == Resampling::Linear && v->phase != 0) {
                // Past the last frame a loop blends into its first, a one-shot holds its last.
                uint32_t next = v->frame + 1 < count ? v->frame + 1 : (v->looping ? 0 : v->frame);
                float l1, r1;
                ReadFrame(*v, next, l1, r1);
                float t = static_cast<float>(v->phase) / static_cast<float>(kOutputRate);
                l0 += (l1 - l0) * t;
                r0 += (r1 - r0) * t;
            }
            sum[2 * i] += l0 * v->gain;
            sum[2 * i + 1] += r0 * v->gain;
            // At 11025 Hz the phase goes 0, 11025, 0 and the frame moves every second step; at
            // 44100 Hz it moves by 2 each step.
            v->phase += rate;
            v->frame += v->phase / kOutputRate;
            v->phase %= kOutputRate;
        }
        // A one-shot voice that consumed its last frame has ended even if no further frame was asked for.
        if (v->playing && !v->looping && v->frame >= count) {
            v->playing = false;
            v->ended = true;
        }
    }
    // Clamping waits until all voices are summed, so opposite peaks can cancel first.
    for (size_t i = 0; i < sum.size(); ++i) {
        float s = std::nearbyint(sum[i]);
        frames[i] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
}

} // namespace host
