/*
 * Converts samples between stored bytes and numbers. The four G.711 functions work on single
 * codes, with compand shared by both encoders; decodeSamples and encodeSamples let withSampleCodec
 * pick the codec once, then loop over the whole buffer.
 */
#include "sfile/SampleCodec.h"

#include <algorithm>

namespace vornic {

namespace {

// A G.711 code is a sign, a segment of three bits and a step of four; some bits are inverted.
constexpr int kSignBit = 0x80, kMulawBias = 0x84, kAlawInversion = 0x55, kLargestMagnitude = 32767;

/// The segment and step of a magnitude of 15 bits.
int compand(int magnitude, int lowestShift)
{
    // Magnitudes below 256 are segment 0, and each doubling adds one, up to 7 for 32767. For 1000
    // the segment is 2 and the step 1000 >> 5 & 15 = 15, giving 0x2F.
    const int segment = std::bit_width(static_cast<unsigned>(magnitude) >> 8);
    return segment << 4 | (magnitude >> std::max(segment + 3, lowestShift) & 15);
}

}  // namespace

int mulawToLinear(uint8_t code)
{
    const int bits = ~code;
    const int magnitude = ((((bits & 15) << 3) + kMulawBias) << (bits >> 4 & 7)) - kMulawBias;
    return bits & kSignBit ? -magnitude : magnitude;
}

int alawToLinear(uint8_t code)
{
    const int bits = code ^ kAlawInversion, segment = bits >> 4 & 7, step = ((bits & 15) << 4) + 8;
    const int magnitude = segment == 0 ? step : (step + 256) << (segment - 1);
    return bits & kSignBit ? magnitude : -magnitude;
}

uint8_t linearToMulaw(int sample)
{
    constexpr int kLimit = kLargestMagnitude - kMulawBias;
    // Clamping before the bias is added keeps the sum within 15 bits; a larger one would spill
    // into the sign bit.
    const int magnitude = std::abs(std::clamp(sample, -kLimit, kLimit)) + kMulawBias;
    return static_cast<uint8_t>(~(compand(magnitude, 3) | (sample < 0 ? kSignBit : 0)));
}

uint8_t linearToAlaw(int sample)
{
    // The complement maps -1 to 0 and -32768 to 32767, so both signs cover the same range.
    const int magnitude = std::min(sample < 0 ? ~sample : sample, kLargestMagnitude);
    return static_cast<uint8_t>((compand(magnitude, 4) | (sample < 0 ? 0 : kSignBit)) ^
                                kAlawInversion);
}

size_t decodeSamples(int format, std::span<const uint8_t> bytes, std::span<float> samples)
{
    size_t count = 0;
    withSampleCodec(format, [&](auto codec) {
        // Bytes that do not fill a sample are left over: 7 bytes of a 16-bit format give 3
        // samples.
        count = std::min(samples.size(), bytes.size() / codec.kBytes);
        for (size_t i = 0; i < count; ++i)
            samples[i] = codec.decode(&bytes[i * codec.kBytes]);
    });
    return count;
}

size_t encodeSamples(int format, std::span<const float> samples, std::span<uint8_t> bytes)
{
    const size_t count = std::min(samples.size(), bytes.size() / sampleLayout(format).bytes);
    const auto encodeAll = [=](auto codec) {
        for (size_t i = 0; i < count; ++i)
            codec.encode(&bytes[i * codec.kBytes], samples[i]);
    };
    return withSampleCodec(format, encodeAll) ? count : 0;
}

}  // namespace vornic
