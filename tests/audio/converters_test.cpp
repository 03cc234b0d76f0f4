/*
 * Converts samples between the engine's float frames and device formats, and compares the results
 * with exact bytes and values. findConverters gives a playback function for the way out and a
 * record function for the way back, and either may be null. Both take a list of channel pointers,
 * a channel count and a flag for interleaving on each side, then the number of frames. The tests
 * go from single samples, through all layouts and channel counts, to the pairs that have no
 * converter.
 */
#include "audio/converters.h"
#include "fixtures.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(Converters, WriteAndReadTheBytesOfEachFormat)
{
    const struct {
        int format;
        float sample;
        Bytes bytes;
        std::optional<float> readBack;
    } cases[] = {
        {0x200a, 39.9f, {39, 0}, 39},
        {0x200a, -0.9f, {0, 0}, 0},
        {0x200a, 32767.9f, {0xff, 0x7f}, 32767},
        {0x200a, 1e20f, {0, 0}, 0},
        {0x2001, -39.9f, {0xff, 0xd9}, -39},
        {0x2010, 1.5f, {0x80, 0x01, 0x00}, {}},
        {0x2008, -1.5f, {0xff, 0xfe, 0x80}, {}},
        {0x100b, 32767, {0, 0, 0xff, 0x7f}, 32767},
        {0x1005, -0.5f, {0xff, 0xff, 0x80, 0}, -0.5f},
        {0x200c, 65536, {0, 0, 0x80, 0x47}, 65536},
        {0x2004, 1, {0x3f, 0x80, 0, 0}, 1},
        {0x1200c, 32768, {0, 0, 0x80, 0x3f}, 32767},
        {0x12004, -16384, {0xbf, 0, 0, 0}, -16383.5f},
    };
    // The cases are copied, not bound by reference, because `sample` is the source of the playback
    // and then the destination of the recording.
    for (auto [format, sample, expected, readBack] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << format << ' ' << sample);
        const Converters converters = findConverters(kEngineFormat, format);
        // The filler differs from zero, so that an expected zero byte proves that it was written.
        Bytes bytes(expected.size(), 0xaa);
        uint8_t* block = bytes.data();
        float* channel = &sample;
        converters.playback({&channel, 1, false}, {&block, 1, isInterleaved(format)}, 1);
        EXPECT_EQ(bytes, expected);
        ASSERT_EQ(converters.record != nullptr, readBack.has_value());
        if (readBack) {
            converters.record({&block, 1, isInterleaved(format)}, {&channel, 1, false}, 1);
            EXPECT_EQ(sample, *readBack);
        }
    }
}

TEST(Converters, PlaceEverySampleInAllLayoutsAndChannelCounts)
{
    constexpr int kFrames = 37;  // a vectorised loop and its remainder
    const auto index = [](bool interleaved, int channels, int channel, int frame) {
        return interleaved ? frame * channels + channel : channel * kFrames + frame;
    };
    // The two low bits choose the layouts and the rest the channel counts. Variant 22 has separate
    // engine channels and an interleaved device, with ours = 1 + 5 % 3 = 3 and theirs = 1 + 22 /
    // 12 = 2.
    for (int variant = 0; variant < 4 * 9; ++variant) {
        const bool framesWoven = variant & 1, deviceWoven = variant & 2;
        const int ours = 1 + variant / 4 % 3, theirs = 1 + variant / 12;
        Samples frames(3 * kFrames);
        std::vector<int16_t> device(3 * kFrames, -1);
        for (int c = 0; c < ours; ++c)
            for (int f = 0; f < kFrames; ++f)
                frames[index(framesWoven, ours, c, f)] = 100 * (c + 1) + f;
        float* channels[3];
        uint8_t* blocks[3];
        for (int c = 0; c < 3; ++c) {
            channels[c] = &frames[c * kFrames];
            blocks[c] = reinterpret_cast<uint8_t*>(&device[c * kFrames]);
        }

        const auto converters =
            findConverters(framesWoven ? 0x200c : 0x100c, deviceWoven ? 0x200a : 0x100a);
        converters.playback({channels, ours, framesWoven}, {blocks, theirs, deviceWoven}, kFrames);
        // Wiping the frames keeps the samples written before playback from passing as recorded
        // ones.
        std::ranges::fill(frames, -1);
        converters.record({blocks, theirs, deviceWoven}, {channels, ours, framesWoven}, kFrames);

        for (int c = 0; c < 3; ++c)
            for (int f = 0; f < kFrames; ++f) {
                // Channels that only one side has must be filled with zeros, not left at -1. With
                // three of ours and two of theirs, the third engine channel records as 0, while
                // frame 5 of the second is 205.
                const int value = c < std::min(ours, theirs) ? 100 * (c + 1) + f : 0;
                ASSERT_TRUE(c >= theirs || device[index(deviceWoven, theirs, c, f)] == value)
                    << variant;
                ASSERT_TRUE(c >= ours || frames[index(framesWoven, ours, c, f)] == value)
                    << variant;
            }
    }
}

TEST(Converters, AreMissingForUnsupportedPairs)
{
    const std::pair<int, int> pairs[] = {
        {0x100c, 0x200b}, {0x200c, 0x100b}, {0x100c, 0x1010}, {0x100c, 0x2002}, {0x1100c, 0x200c}};
    for (const auto& [frames, device] : pairs) {
        const Converters converters = findConverters(frames, device);
        EXPECT_FALSE(converters.record || converters.playback) << std::hex << device;
    }
    // With both sides normalized there is nothing to scale, so the same function serves as for two
    // plain float formats. Normalized frames with a plain device are among the missing pairs
    // above.
    EXPECT_EQ(findConverters(0x1100c, 0x1200c).playback, findConverters(0x100c, 0x200c).playback);
}

}  // namespace
}  // namespace vornic::test
