/*
 * Converts buffers between engine floats and a device's sample format. findConverters() looks up a
 * pair of functions in a table by sample code, float scale and layout, and an empty pair means
 * that the combination is not supported. The functions are two templates, one for each direction,
 * which leave single samples to a codec. Each has a short path for ordinary stereo and a general
 * one that walks channel by channel with strides.
 */
#include "audio/converters.h"

#include "sfile/SampleCodec.h"

namespace vornic {
namespace {

/// Floats with a full scale of 1.0. Hosts rely on the two factors, which are not reciprocal.
template <int kFormat>
struct NormalizedCodec {
    using Plain = SampleCodec<kFormat>;
    static constexpr int kBytes = Plain::kBytes;

    // A round trip is therefore not exact: 1.0 from the host becomes 32767, which goes back as
    // 32767 / 32768, about 0.99997.
    static float decode(const uint8_t* bytes) { return Plain::decode(bytes) * 32767.0f; }
    static void encode(uint8_t* bytes, float sample) { Plain::encode(bytes, sample / 32768.0f); }
};

/// 16-bit integers, with a guard for the cast that vectorises, as saturate() does not. A sample
/// that no int holds has zeros for its low 16 bits anyway.
template <int kFormat>
struct ShortCodec : SampleCodec<kFormat> {
    static void encode(uint8_t* bytes, float sample)
    {
        const auto bits = std::bit_cast<int32_t>(sample);
        // With the sign masked off, float bit patterns sort by magnitude. Below 2^31 the
        // comparison gives 1, negated to all ones, and the sample survives; otherwise the mask is
        // 0 and the sample becomes 0.0. So -3.0 is cast to -3, while 3e9 and NaN give 0. Without
        // this the cast would be undefined for such values.
        const int32_t fits = -((bits & INT32_MAX) < std::bit_cast<int32_t>(0x1p31f));
        SampleCodec<kFormat>::store(bytes, static_cast<int32_t>(std::bit_cast<float>(bits & fits)));
    }
};

/// Calls `visit(frame, channel)` for all of a stereo buffer, in an order that vectorises.
template <class Visit>
void forEachStereoSample(int frames, Visit visit)
{
    // The wide index also keeps the callers' byte offsets from being computed in int.
    for (std::ptrdiff_t frame = 0; frame < frames; ++frame) {
        visit(frame, 0);
        visit(frame, 1);
    }
}

/// The usual case: the engine's two channels, and a stereo host or file.
bool isUsualStereo(FrameStream frames, DeviceStream device)
{
    return frames.channels == 2 && device.channels == 2 && !frames.interleaved &&
           device.interleaved;
}

template <class Codec>
void toDevice(FrameStream in, DeviceStream out, int frames)
{
    constexpr int kBytes = Codec::kBytes;
    if (isUsualStereo(in, out)) {
        const float* from[] = {in.blocks[0], in.blocks[1]};
        uint8_t* to = out.blocks[0];
        return forEachStereoSample(frames, [=](std::ptrdiff_t frame, int channel) {
            // In 16-bit stereo, frame 3 of channel 1 goes to byte (2 * 3 + 1) * 2 = 14.
            Codec::encode(to + (2 * frame + channel) * kBytes, from[channel][frame]);
        });
    }
    // The two steps differ in unit: `fromStep` counts floats, `toStep` counts bytes.
    const std::ptrdiff_t fromStep = in.stride(), toStep = out.stride() * kBytes;
    for (int channel = 0; channel < out.channels; ++channel) {
        // Device channels that the engine lacks are written as zeros, so that no old data stays in
        // the buffer. Engine channels beyond the device's are dropped: of four sent to a stereo
        // device, the last two are not heard.
        const float* from = channel < in.channels ? in.channel(channel) : nullptr;
        uint8_t* to = out.channel(channel, kBytes);
        for (int frame = 0; frame < frames; ++frame)
            Codec::encode(to + frame * toStep, from ? from[frame * fromStep] : 0);
    }
}

template <class Codec>
void fromDevice(DeviceStream in, FrameStream out, int frames)
{
    constexpr int kBytes = Codec::kBytes;
    if (isUsualStereo(out, in)) {
        const uint8_t* from = in.blocks[0];
        float* to[] = {out.blocks[0], out.blocks[1]};
        return forEachStereoSample(frames, [=](std::ptrdiff_t frame, int channel) {
            to[channel][frame] = Codec::decode(from + (2 * frame + channel) * kBytes);
        });
    }
    const std::ptrdiff_t fromStep = in.stride() * kBytes, toStep = out.stride();
    for (int channel = 0; channel < out.channels; ++channel) {
        // A mono input fills only the engine's first channel; the others are set to silence, not
        // to copies of it.
        const uint8_t* from = channel < in.channels ? in.channel(channel, kBytes) : nullptr;
        float* to = out.channel(channel);
        for (int frame = 0; frame < frames; ++frame)
            to[frame * toStep] = from ? Codec::decode(from + frame * fromStep) : 0;
    }
}

template <class Codec>
constexpr Converters kBothWays = {fromDevice<Codec>, toDevice<Codec>};
// The null takes the place of the from-device function, so a format listed with this pair can be
// played but has no conversion for recording.
template <class Codec>
constexpr Converters kPlaybackOnly = {nullptr, toDevice<Codec>};

enum class Layouts { kAny, kInterleavedDevice, kNeitherInterleaved };

struct Conversion {
    int sampleCode;
    bool normalizes;
    Layouts layouts;
    Converters converters;
};

// Rows with `normalizes` false serve floats whose scale is the same on both sides, so they also
// match when frames and device are both normalized. Each pairing of sample code and `normalizes`
// occurs once, so the order of the rows does not matter.
constexpr Conversion kConversions[] = {
    {kBigShort, false, Layouts::kAny, kBothWays<ShortCodec<kBigShort>>},
    {kLittleShort, false, Layouts::kAny, kBothWays<ShortCodec<kLittleShort>>},
    {kBigFloat, false, Layouts::kAny, kBothWays<SampleCodec<kBigFloat>>},
    {kLittleFloat, false, Layouts::kAny, kBothWays<SampleCodec<kLittleFloat>>},
    {kBigFloat, true, Layouts::kAny, kBothWays<NormalizedCodec<kBigFloat>>},
    {kLittleFloat, true, Layouts::kAny, kBothWays<NormalizedCodec<kLittleFloat>>},
    {kBigInt, false, Layouts::kNeitherInterleaved, kBothWays<SampleCodec<kBigInt>>},
    {kLittleInt, false, Layouts::kNeitherInterleaved, kBothWays<SampleCodec<kLittleInt>>},
    {kBigInt24, false, Layouts::kInterleavedDevice, kPlaybackOnly<SampleCodec<kBigInt24>>},
    {kLittleInt24, false, Layouts::kInterleavedDevice, kPlaybackOnly<SampleCodec<kLittleInt24>>},
};

bool admits(Layouts layouts, int frameFormat, int deviceFormat)
{
    // These rows need separate channel arrays on both sides; the 24-bit ones ask only that the
    // device be interleaved.
    if (layouts == Layouts::kNeitherInterleaved)
        return !isInterleaved(frameFormat) && !isInterleaved(deviceFormat);
    return layouts == Layouts::kAny || isInterleaved(deviceFormat);
}

}  // namespace

Converters findConverters(int frameFormat, int deviceFormat)
{
    // The exclusive or leaves kNormalized set when just one side has it. Integer devices never
    // count as differing, whatever the frames are.
    const bool scalesDiffer =
        hasFloatSamples(deviceFormat) && ((frameFormat ^ deviceFormat) & kNormalized);
    // NormalizedCodec rescales only between engine-scale frames and a normalized device, so the
    // opposite case is refused before the table could match it.
    if (scalesDiffer && (frameFormat & kNormalized))
        return {};
    for (const Conversion& row : kConversions)
        if (row.sampleCode == sampleCodeOf(deviceFormat) && row.normalizes == scalesDiffer &&
            admits(row.layouts, frameFormat, deviceFormat))
            return row.converters;
    return {};
}

}  // namespace vornic
