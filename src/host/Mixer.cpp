#include "host/Mixer.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// One source frame as two floats in 16-bit scale; mono feeds both sides.
void ReadFrame(const Voice& v, uint32_t index, float& left, float& right) {
    const uint8_t* p = v.data->data() + static_cast<size_t>(index) * v.format.BlockAlign();
    auto sample = [&](int channel) -> float {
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
    uint64_t bytes = (position >> 32) * format.BlockAlign();
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, data->size()));
}

void Voice::SetBytePosition(uint32_t bytes) {
    uint32_t align = format.BlockAlign();
    ended = false;
    position = align == 0 ? 0 : static_cast<uint64_t>(bytes / align) << 32;
}

float GainFromVolume(int32_t hundredthsOfDb) {
    return static_cast<float>(std::pow(10.0, static_cast<double>(hundredthsOfDb) / 2000.0));
}

void Mixer::Add(Voice* voice) {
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
        const uint64_t end = static_cast<uint64_t>(count) << 32;
        const uint64_t step = (static_cast<uint64_t>(v->format.rate) << 32) / kOutputRate;
        for (int i = 0; i < frameCount; ++i) {
            if (v->position >= end) {
                if (!v->looping) {
                    v->playing = false;
                    v->ended = true;
                    break;
                }
                v->position %= end;
            }
            uint32_t index = static_cast<uint32_t>(v->position >> 32);
            float l0, r0;
            ReadFrame(*v, index, l0, r0);
            if (resampling_ == Resampling::Linear) {
                uint32_t frac = static_cast<uint32_t>(v->position & 0xFFFFFFFFu);
                if (frac != 0) {
                    uint32_t next = index + 1 < count ? index + 1 : (v->looping ? 0 : index);
                    float l1, r1;
                    ReadFrame(*v, next, l1, r1);
                    float t = static_cast<float>(frac) / 4294967296.0f;
                    l0 += (l1 - l0) * t;
                    r0 += (r1 - r0) * t;
                }
            }
            sum[2 * i] += l0 * v->gain;
            sum[2 * i + 1] += r0 * v->gain;
            v->position += step;
        }
        // A one-shot voice that consumed its last frame has ended even if no further frame was asked for.
        if (v->playing && !v->looping && v->position >= end) {
            v->playing = false;
            v->ended = true;
        }
    }
    for (size_t i = 0; i < sum.size(); ++i) {
        float s = std::nearbyint(sum[i]);
        frames[i] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
}

} // namespace host
