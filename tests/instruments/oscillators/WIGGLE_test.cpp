#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

const std::string kWave = R"(wave = maketable("wave", 1000, "sine") )";

Signal mono(const std::string& fields)
{
    return Host({.channels = 1}).play(kWave + "WIGGLE(0, 1, 1000, " + fields + ")")[0];
}

TEST(WIGGLE, ModulatesByAPercentOfTheCarrierOrByAnIndex)
{
    // Each way, a deviation of 100 Hz at 100 Hz: the sidebands of index 1.
    for (const std::string fields :
         {"1000, 1, 0, 1, 0, wave, wave, 100, 10", "1000, 2, 0, 1, 0, wave, wave, 100, 1",
          "1000, 2, 0, 1, 0, wave, wave, -0.1, 1"}) {
        const Signal out = mono(fields);
        for (int n = 0; n <= 2; ++n)
            EXPECT_NEAR(amplitudeAt(between(out, 0, 1), 1000 + 100 * n),
                        1000 * std::cyl_bessel_j(n, 1.0), 3)
                << fields << " " << n;
    }
}

/// The gain of `stages` digital Butterworth sections at a frequency.
double butterworth(double hz, double cutoff, int stages, bool high = false)
{
    const double ratio = std::tan(M_PI * hz / kRate) / std::tan(M_PI * cutoff / kRate);
    return std::pow(1 / std::sqrt(1 + std::pow(high ? 1 / ratio : ratio, 4)), stages);
}

TEST(WIGGLE, FiltersThroughItsStagesAndRingsOn)
{
    struct Case {
        const char* fields;
        double gain;
    };
    const Case cases[] = {
        {"1000, 0, 1, 1, 0, wave, wave, 0, 0, 1000", butterworth(1000, 1000, 1)},
        {"4000, 0, 1, 3, 0, wave, wave, 0, 0, 1000", butterworth(4000, 1000, 3)},
        {"1000, 0, 2, 2, 0, wave, wave, 0, 0, 3000", butterworth(1000, 3000, 2, true)},
        {"1000, 0, 1, 1, 0, wave, wave, 0, 0, 0", butterworth(1000, 1, 1)},
        {"1000, 0, 1, 1, 0, wave, wave, 0, 0, 99999", 1},
        {"4000, 0, 1, 3, 1, wave, wave, 0, 0, 1000", 1},  // balanced to the carrier's level
    };
    for (const auto& [fields, gain] : cases) {
        const Signal out = mono(fields);
        EXPECT_EQ(out.size(), std::ceil(1.1 * kRate / 256) * 256) << fields;
        EXPECT_NEAR(amplitudeAt(between(out, 0.3, 1.1), std::stod(fields)), 1000 * gain,
                    1000 * gain * 0.01 + 0.01)
            << fields;
    }
}

TEST(WIGGLE, RingsOnForATenthOfASecond)
{
    // A constant carrier sounds to the note's last frame. 0.165 + 0.1 s, as a float, is a hair
    // under 11686.5 frames, so 11686; a ring-down of 0.1 as a float would tip it to 11687.
    const Signal out = Host({.channels = 1}).play(R"(
        ones = maketable("literal", "nonorm", 2, 1, 1)
        WIGGLE(0, 0.165, 1000, 440, 0, 1, 1, 0, ones, 0, 0, 0, 10000))")[0];
    const auto last = std::find_if(out.rbegin(), out.rend(), [](float x) { return x != 0; });
    EXPECT_EQ(out.rend() - last, 11686);
}

TEST(WIGGLE, ReportsABadTypeAndPlaysOnWithout)
{
    Host host({.channels = 1});
    const Signal unmodulated = host.play(kWave + "WIGGLE(0, 1, 1000, 1000, 5, 0, 1, 0, wave, "
                                                 "wave, 100, 1)")[0];
    EXPECT_NEAR(amplitudeAt(between(unmodulated, 0, 1), 1000), 1000, 1);
    const Signal unfiltered = host.play(kWave + "WIGGLE(0, 1, 1000, 4000, 0, 3, 1, 0, wave, "
                                                "wave, 0, 0, 1000)")[0];
    EXPECT_NEAR(amplitudeAt(between(unfiltered, 0, 1), 4000), 1000, 1);
    EXPECT_EQ(unfiltered.size(), std::ceil(kRate / 256) * 256);
    const std::string messages = host.messages();
    EXPECT_THAT(messages, HasSubstr("[WIGGLE]:  Invalid depth type 5\n."));
    EXPECT_THAT(messages, HasSubstr("[WIGGLE]:  Invalid filter type 3\n."));
}

TEST(WIGGLE, LetsItsTablesOverrideTheFields)
{
    Host host({.channels = 1});
    host.parse(kWave + R"(
        makegen(-3, 2, 2, 1, 1)
        makegen(-5, 2, 2, 200, 200))");
    // Table 3 raises the carrier an octave; table 5 moves the modulator from 100 to 200 Hz.
    const Signal out = host.play("WIGGLE(0, 1, 1000, 500, 2, 0, 1, 0, wave, wave, 100, 1)")[0];
    for (int n = 0; n <= 2; ++n)
        EXPECT_NEAR(amplitudeAt(between(out, 0, 1), 1000 + 200 * n),
                    1000 * std::cyl_bessel_j(n, 1.0), 3)
            << n;
}

TEST(WIGGLE, GlidesByOctavesOverItsSinglePrecisionReference)
{
    // Over a ramp the second sample is the first phase step, freq × 1024 / rate: the carrier
    // frequency to the bit, 440 Hz half an octave up, divided by the reference as a float.
    Host host({.channels = 1});
    host.parse("makegen(-3, 2, 2, 0.5, 0.5)");
    const Signal out = host.play(R"(
        ramp = maketable("line", "nonorm", 1024, 0,0, 1023,1023)
        WIGGLE(0, 0.1, 1, 440, 0, 0, 1, 0, ramp))")[0];
    const auto cpsoct = [](double octave) { return std::pow(2.0, octave) * 1.0219748644554636; };
    const auto hz = static_cast<float>(440.0f * cpsoct(10.5) / static_cast<float>(cpsoct(10)));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], static_cast<float>(hz * (1024 / kRate)));
}

TEST(WIGGLE, ReadsItsTableFieldsAtEachControlPoint)
{
    // A bus field in p8 (so that table 2 plays) climbs a ramp from 0 to 1000 by 1 a read: 101
    // control points in 0.1 s, and then the read here.
    Host host({.channels = 1});
    ASSERT_EQ(host.parse(kWave + R"(
        makegen(2, 10, 1000, 1)
        bus = makeconnection("pfbus", 5, -1)
        PFSCHED(0, 1, 5, maketable("literal", "nonorm", 0, 0, 1000), 1))"),
              0);
    host.play("WIGGLE(0, 0.1, 1000, 440, 0, 0, 1, 0, bus)");
    EXPECT_NEAR(host.eval("getPFval(bus)"), 102, 1e-4);
}

TEST(WIGGLE, TakesAPercentDepthOfTheCarrierFrequency)
{
    // Over ramps the samples are the phases. The modulator reads 0 first, so the carrier's third
    // sample is its first step plus a second step bent by depth × carrier × the modulator's step.
    const Signal out = Host({.channels = 1}).play(R"(
        ramp = maketable("line", "nonorm", 1024, 0,0, 1023,1023)
        WIGGLE(0, 0.1, 1, 105, 1, 0, 1, 0, ramp, ramp, 210, 2.5))")[0];
    const double step = 1024 / kRate;
    const float deviation = static_cast<float>(2.5f * 0.01) * 105.0f;
    const double modulation = deviation * (210.0f * step);
    EXPECT_EQ(out[2], static_cast<float>(105.0f * step + (105.0f + modulation) * step));
}

TEST(WIGGLE, RefusesWhatItCannotPlay)
{
    Host host;
    const std::pair<std::string, std::string> cases[] = {
        {"1000)", "Either use the carrier wavetable pfield (p8), or make an old-style gen "
                  "function in slot 2."},
        {"1000, 0, 0, 1, 0, wave)", "Either use the pan pfield (p13), or make an old-style gen "
                                    "function in slot 8."},
        {"1000, 2, 0, 1, 0, wave)", "Either use the modulator wavetable pfield (p9), or make an "
                                    "old-style gen function in slot 4."},
        {"1000, 2, 0, 1, 0, wave, wave)", "Either use the modulator frequency pfield (p10)"},
        {"1000, 2, 0, 1, 0, wave, wave, 100)", "Either use the modulator depth pfield (p11)"},
        {"1000, 0, 1, 1, 0, wave, wave, 0, 0)", "Either use the filter cutoff frequency pfield "
                                                "(p12)"},
        {"1000, 0, 1, 51)", "Steepness (p6) must be an integer between 1 and 50."},
        {"1000, 0, 2, 0)", "Steepness (p6) must be an integer between 1 and 50."},
    };
    for (const auto& [rest, complaint] : cases)
        EXPECT_THAT(host.refusal(kWave + "WIGGLE(0, 1, 1000, " + rest), HasSubstr(complaint))
            << rest;
    EXPECT_THAT(Host({.channels = 4}).refusal(kWave + "WIGGLE(0, 1, 1000, 440, 0, 0, 1, 0, wave)"),
                HasSubstr("[WIGGLE]:  Output must be mono or stereo."));
}

TEST(WIGGLE, AllocatesNothingInATick)
{
    EXPECT_EQ(Host::tickAllocations(kWave + "for (i = 0; i < 30; i += 1) WIGGLE(i / 100, 0.3, "
                                            "1000, 8.09, 2, 1, 4, 1, wave, wave, -1.5, 2, 2000, "
                                            "0.5)"),
              0);
}

}  // namespace
}  // namespace vornic::test
