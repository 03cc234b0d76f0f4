/*
 * Checks how filter types are read from score arguments, and how the cascade built from them
 * sounds and runs. Types go through parseButterType, which can refuse, or butterTypeDuring, which
 * falls back to the lowpass. The frequency tests design a cascade, send an impulse through it and
 * measure the gain of what comes out. The last test plays one input through two copies of a
 * cascade, by spans and by single samples, and wants identical output.
 */
#include "instruments/common/ButterCascade.h"

#include "base/LiveString.h"
#include "support/measure.h"
#include "support/widePaths.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

namespace vornic::test {
namespace {

TEST(ButterCascade, ParsesNumbersAndTheFirstFiveLettersOfNames)
{
    // Five letters are the fewest that tell "bandp" from "bandr", so "band" names no type, while
    // "bandrej" and "bandr" name the same one.
    const std::pair<const char*, std::optional<ButterType>> names[] = {
        {"lowpass", ButterType::kLowPass},   {"highp", ButterType::kHighPass},
        {"bandpass", ButterType::kBandPass}, {"bandrej", ButterType::kBandReject},
        {"bandr", ButterType::kBandReject},  {"band", std::nullopt},
        {"lowshelf", std::nullopt},          {"", std::nullopt}};
    for (const auto& [name, type] : names) {
        const LiveString text(name);
        // Starts false, so that a true after the call can only have come from a name that was
        // recognised.
        bool fromString = false;
        EXPECT_EQ(parseButterType(stringToNumber(text.c_str()), &fromString), type) << name;
        EXPECT_EQ(fromString, type.has_value()) << name;
    }
    const std::pair<double, std::optional<ButterType>> numbers[] = {
        {1, ButterType::kLowPass},
        {2, ButterType::kHighPass},
        {3, ButterType::kBandPass},
        {4, ButterType::kBandReject},
        {0, std::nullopt},
        {5, std::nullopt},
        {-1, std::nullopt},
        // Numbers that no string stands for, small, negative or vast, are not read as addresses.
        {-1e300, std::nullopt},
        {1e15, std::nullopt},
        {0x7fffffff, std::nullopt},
        {NAN, std::nullopt},
        {INFINITY, std::nullopt}};
    for (const auto& [number, type] : numbers) {
        // Starts true here, so that the call has to clear it, for refused numbers as well as for
        // valid ones.
        bool fromString = true;
        EXPECT_EQ(parseButterType(number, &fromString), type) << number;
        EXPECT_FALSE(fromString) << number;
    }
}

TEST(ButterCascade, DuringANoteAnUnknownNumberIsTheLowpass)
{
    EXPECT_EQ(butterTypeDuring(2), ButterType::kHighPass);
    EXPECT_EQ(butterTypeDuring(3), ButterType::kBandPass);
    EXPECT_EQ(butterTypeDuring(4), ButterType::kBandReject);
    for (const double other : {1.0, 0.0, 5.0, -3.0, double(NAN), 1e30})
        EXPECT_EQ(butterTypeDuring(other), ButterType::kLowPass) << other;
}

/// The cascade's impulse response.
Signal response(ButterCascade& cascade)
{
    // Processing leaves history in the cascade, so this gives the response from rest only for a
    // cascade that has not run yet.
    Signal signal = impulse(16384);
    cascade.process(signal);
    return signal;
}

TEST(ButterCascade, EachSectionIsThreeDecibelsDownAtItsCutoff)
{
    struct Case {
        ButterType type;
        int sections;
        double frequency, bandwidth, at, gain;
    };
    // One section has a gain of 0.7071 at its cutoff, and sections in series multiply: two give
    // 0.5 and four give 0.25.
    const double half = std::sqrt(0.5);
    const Case cases[] = {
        {ButterType::kLowPass, 1, 1000, 0, 1000, half},
        {ButterType::kLowPass, 4, 1000, 0, 1000, 0.25},
        {ButterType::kLowPass, 4, 1000, 0, 50, 1},
        {ButterType::kHighPass, 2, 2000, 0, 2000, 0.5},
        {ButterType::kHighPass, 2, 2000, 0, 15000, 1},
        {ButterType::kBandPass, 1, 1000, 100, 1000, 1},
        {ButterType::kBandPass, 3, 1000, 100, 4000, 0},
        {ButterType::kBandReject, 2, 3000, 300, 3000, 0},
        {ButterType::kBandReject, 2, 3000, 300, 300, 1},
    };
    for (const Case& c : cases) {
        ButterCascade cascade(kRate, c.sections, c.type);
        cascade.design(c.frequency, c.bandwidth);
        EXPECT_NEAR(gainAt(response(cascade), c.at), c.gain, 0.02)
            << static_cast<int>(c.type) << " " << c.sections << " at " << c.at;
    }
}

TEST(ButterCascade, PassesItsInputUntilDesignedAndTicksAsItProcesses)
{
    ButterCascade cascade(kRate, 3);
    // No design() comes before this, and the output must equal the impulse exactly, not just
    // nearly.
    EXPECT_EQ(maxDifference(response(cascade), impulse(16384)), 0);

    // process() runs the sections side by side, in groups, on every path of the wide kernels;
    // tick() one after another. They agree to the bit, for every length of cascade,
    // over spans of any length, with a new design before each span and the history going on.
    const size_t spans[] = {44, 1, 256, 3, 700, 23, 24, 44};
    // The input is as long as all the spans together, 1095 frames, so both loops below use up
    // every sample.
    const Signal input = noise(static_cast<int>(std::reduce(std::begin(spans), std::end(spans))));
    onEveryPath([&](const char* path) {
        for (const int sections : {1, 2, 3, 4, 5, 7, 8, 30}) {
            // The copy is taken before either has run, so both start with the same state.
            ButterCascade a(kRate, sections, ButterType::kBandPass), b = a;
            Signal processed = input;
            std::span<float> rest(processed);
            // The centre grows by 1.7 for each span, from 300 Hz to about 12310 Hz at the eighth.
            // The loop for tick() must repeat the same steps for the designs to match.
            for (double centre = 300; const size_t length : spans) {
                a.design(centre, centre / 4);
                a.process(rest.first(length));
                rest = rest.subspan(length);
                centre *= 1.7;
            }
            Signal ticked;
            size_t at = 0;
            for (double centre = 300; const size_t length : spans) {
                b.design(centre, centre / 4);
                for (size_t i = 0; i < length; ++i)
                    ticked.push_back(b.tick(input[at++]));
                centre *= 1.7;
            }
            EXPECT_EQ(maxDifference(processed, ticked), 0) << sections << " sections, " << path;
        }
    });
}

}  // namespace
}  // namespace vornic::test
