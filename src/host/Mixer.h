// Our software mixer: every playing voice summed into interleaved 16-bit stereo at 22050 Hz.
// Voices keep their samples in the source format; conversion and resampling happen while mixing,
// so a voice's position stays exact in the source buffer's bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// PCM layout of a voice's samples: 8-bit unsigned or 16-bit signed, mono or stereo, any rate.
struct PcmFormat {
    int channels = 2;
    int bits = 16;
    uint32_t rate = 22050;
    uint32_t BlockAlign() const { return static_cast<uint32_t>(channels * bits / 8); }
};

// One sound being played. The sample bytes are shared between duplicates of one buffer.
struct Voice {
    std::shared_ptr<std::vector<uint8_t>> data;
    PcmFormat format;
    // Source frame and the fraction past it in 22050ths, so the position stays exact at any rate.
    uint32_t frame = 0;
    uint32_t phase = 0;
    bool playing = false;
    bool looping = false;
    bool ended = false; // a one-shot voice that ran to its end reports the buffer size as its position
    float gain = 1.0f;

    uint32_t FrameCount() const;
    // The play position in bytes of the source buffer.
    uint32_t BytePosition() const;
    void SetBytePosition(uint32_t bytes);
};

class Mixer {
public:
    static constexpr int kOutputRate = 22050;

    // Linear interpolation by default; nearest frame is the cheaper choice.
    enum class Resampling { Nearest, Linear };

    void Add(Voice* voice);
    void Remove(Voice* voice);
    void SetResampling(Resampling mode) { resampling_ = mode; }

    // Fills frameCount stereo frames. The caller holds whatever lock guards the voices.
    void Mix(int16_t* frames, int frameCount);

    size_t VoiceCount() const { return voices_.size(); }

private:
    Resampling resampling_ = Resampling::Linear;
    std::vector<Voice*> voices_;
    std::vector<float> sum_; // kept to spare the audio thread an allocation per call
};

// Converts -10000..0 hundredths of a decibel into a linear gain.
float GainFromVolume(int32_t hundredthsOfDb);

} // namespace host
