// The one conversion between stored samples and numbers. Nothing here allocates or has state.
#pragma once

#include "base/numeric.h"
#include "sfile/byteOrder.h"
#include "sfile/formats.h"

#include <span>
#include <utility>

namespace vornic {

// ITU-T G.711, to and from 16-bit linear.
int mulawToLinear(uint8_t code);
int alawToLinear(uint8_t code);
uint8_t linearToMulaw(int sample);
uint8_t linearToAlaw(int sample);

/// Reads and writes one sample of a data format, inline, for loops that should vectorise.
template <int kFormat>
struct SampleCodec {
    static constexpr SampleLayout kLayout = sampleLayout(kFormat);
    static constexpr int kBytes = kLayout.bytes;
    static constexpr bool kFloating = kLayout.encoding == SampleLayout::kFloating;
    static constexpr bool kCompanded =
        kLayout.encoding == SampleLayout::kMulawCode || kLayout.encoding == SampleLayout::kAlawCode;
    /// The width of an integer format's linear value.
    static constexpr int kBits = kCompanded ? 16 : 8 * kBytes;

    /// A sample in the format's own units: integers are signed, and kBits wide.
    using Value =
        std::conditional_t<kFloating, std::conditional_t<kBytes == 8, double, float>, int32_t>;

    static Value load(const uint8_t* bytes)
    {
        if constexpr (kLayout.encoding == SampleLayout::kMulawCode)
            return mulawToLinear(*bytes);
        else if constexpr (kLayout.encoding == SampleLayout::kAlawCode)
            return alawToLinear(*bytes);
        else if constexpr (kBytes == 3)
            return static_cast<int8_t>(bytes[kHigh]) * 65536 + bytes[1] * 256 + bytes[2 - kHigh];
        else if constexpr (kLayout.encoding == SampleLayout::kUnsigned)
            return static_cast<Word>(loadNumber<Word>(bytes, kLayout.order) ^ (1 << (kBits - 1)));
        else
            return loadNumber<Word>(bytes, kLayout.order);
    }

    /// Of an integer that does not fit, the low bits are stored.
    static void store(uint8_t* bytes, Value value)
    {
        if constexpr (kLayout.encoding == SampleLayout::kMulawCode) {
            *bytes = linearToMulaw(value);
        } else if constexpr (kLayout.encoding == SampleLayout::kAlawCode) {
            *bytes = linearToAlaw(value);
        } else if constexpr (kBytes == 3) {
            bytes[kHigh] = static_cast<uint8_t>(value >> 16);
            bytes[1] = static_cast<uint8_t>(value >> 8);
            bytes[2 - kHigh] = static_cast<uint8_t>(value);
        } else if constexpr (kLayout.encoding == SampleLayout::kUnsigned) {
            storeNumber<Word>(bytes, static_cast<Word>(value ^ (1 << (kBits - 1))), kLayout.order);
        } else {
            storeNumber<Word>(bytes, static_cast<Word>(value), kLayout.order);
        }
    }

    /// To the engine's scale: an integer's full scale becomes 32768, a float stays as it is.
    static float decode(const uint8_t* bytes)
    {
        return static_cast<float>(load(bytes)) * (1 / kUnit);
    }

    /// From the engine's scale. Integers are truncated toward zero; clipping is the caller's job.
    static void encode(uint8_t* bytes, float sample)
    {
        if constexpr (kFloating)
            store(bytes, sample);
        else
            store(bytes, saturate(sample * kUnit));
    }

private:
    using Word =
        std::conditional_t<kBytes == 1, int8_t, std::conditional_t<kBytes == 2, int16_t, Value>>;
    static constexpr int kHigh = kLayout.order == kBigEndian ? 0 : 2;  // a 24-bit sample's top byte
    static constexpr float kUnit = kFloating ? 1 : (1ULL << (kBits - 1)) / kFullScale;
};

/// Calls `action(SampleCodec<format>{})`. False if the format has no conversion.
template <typename Action>
bool withSampleCodec(int format, Action&& action)
{
    return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>)
    {
        return ((format == kIndex + 1 && (action(SampleCodec<kIndex + 1>{}), true)) || ...);
    }
    (std::make_integer_sequence<int, kLittleNormalizedInt>{});
}

// Both convert as many samples as both sides hold, and return that count: 0 for a format that has
// no conversion.
size_t decodeSamples(int format, std::span<const uint8_t> bytes, std::span<float> samples);
size_t encodeSamples(int format, std::span<const float> samples, std::span<uint8_t> bytes);

}  // namespace vornic
