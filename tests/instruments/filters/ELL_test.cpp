/*
 * Checks the elliptic filter in two ways: by the gains measured on the impulse response of ELL
 * notes, and by the coefficients that the design function returns. A score first calls ellset,
 * whose design the host keeps for the ELL notes that follow, so the order of calls on one host
 * matters. Gains are compared with limits derived from the ripple and attenuation in decibels. The
 * last tests cover channel routing, panning and the messages for notes that cannot play.
 */
#include "instruments/filters/elliptic.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

constexpr int kFrames = 16384;

/// The impulse response of a mono ELL note, after the ellset call.
Signal ellResponse(Host& host, const std::string& design)
{
    // The impulse is as long as the note, so the response has all 16384 frames in which to decay.
    host.setInput({impulse(kFrames, 1000)});
    Signal out = host.play("ellset(" + design + ")\nELL(0, 0, " + std::to_string(kFrames / kRate) +
                           ", 1, 0, 0)")[0];
    // Dividing by the height of the impulse turns the output into plain gains, where 1 means
    // unchanged.
    for (float& x : out)
        x /= 1000;
    return out;
}

/// The largest and smallest gains from one frequency to another.
std::pair<double, double> gainRange(Samples response, double from, double to)
{
    // The starting values give way to the first reading. The span is read in 50 equal steps, every
    // 20 Hz from 1000 to 2000 Hz. `from` must be below `to`, since equal ends make the step zero
    // and the loop would not end.
    double most = 0, least = INFINITY;
    for (double hz = from; hz <= to; hz += (to - from) / 50) {
        most = std::max(most, gainAt(response, hz));
        least = std::min(least, gainAt(response, hz));
    }
    return {most, least};
}

TEST(ELL, MeetsItsRippleAndAttenuationAndIsUnityAtThePassbandEdge)
{
    struct Case {
        std::string design;
        double edge, ripple, attenuation;  // Hz, dB, dB
        double passFrom, passTo, stopFrom, stopTo;
    };
    // A design lists the passband edge, the stopband edge, a third frequency that is 0 here, the
    // ripple and the attenuation. A passband edge above the stopband edge makes a highpass, as in
    // the second case.
    const Case cases[] = {
        {"1000, 2000, 0, 0.5, 60", 1000, 0.5, 60, 20, 1000, 2000, 22000},
        {"2000, 1000, 0, 0.5, 60", 2000, 0.5, 60, 2000, 22000, 20, 1000},
        {"4000, 4400, 0, 1, 40", 4000, 1, 40, 50, 4000, 4400, 22000},
    };
    for (const Case& c : cases) {
        Host host({.channels = 1});
        const Signal response = ellResponse(host, c.design);
        // Normalised at the edge, which lies at the bottom of the ripple.
        EXPECT_NEAR(gainAt(response, c.edge), 1, 1e-3) << c.design;
        // A ripple of 0.5 dB is a factor of 1.059. As the edge is at the bottom of the ripple,
        // passband gains run from 1 up to 1.059, and the attenuation counts from that top: 60 dB
        // allows about 0.00106 in the stopband.
        const double ripple = std::pow(10, c.ripple / 20);
        const auto [most, least] = gainRange(response, c.passFrom, c.passTo);
        EXPECT_LT(most, ripple * 1.001) << c.design;
        EXPECT_GT(least, 0.999) << c.design;
        EXPECT_LT(gainRange(response, c.stopFrom, c.stopTo).first,
                  std::pow(10, -c.attenuation / 20) * ripple * 1.01)
            << c.design;
    }
}

TEST(ELL, PlacesTheZerosOfALowpassAndAHighpassOnOppositeSides)
{
    // An odd order has a first-order zero at z = -1 for the lowpass, and at 1 for the highpass.
    const EllipticDesign low = designElliptic(44100, 1000, 2000, 0, 0.5, 60);
    const EllipticDesign high = designElliptic(44100, 2000, 1000, 0, 0.5, 60);
    // The two designs swap the same edges, so they need the same order. The checks below compare
    // them at one shared index and rely on this.
    ASSERT_EQ(low.sections(), high.sections());
    ASSERT_GT(low.sections(), 1);
    // Each section holds four coefficients, so this is the start of the last one. Its b2, two
    // places on, is 0 because the section is first-order.
    const size_t last = low.coefficients.size() - 4;
    EXPECT_NEAR(low.coefficients[last], 1, 1e-6);  // b1 of (1 + z^-1)
    EXPECT_NEAR(high.coefficients[last], -1, 1e-6);
    EXPECT_EQ(low.coefficients[last + 2], 0);
    // The pairs of zeros lie on the unit circle.
    EXPECT_NEAR(low.coefficients[2], 1, 1e-9);
    // For a conjugate pair of zeros b2 is the squared radius, so 1 puts them on the circle.
    EXPECT_NEAR(high.coefficients[2], 1, 1e-9);
}

TEST(ELL, PassesTheBandOfABandpass)
{
    Host host({.channels = 1});
    // A third frequency above 0 makes a bandpass: 1000 to 2000 Hz is the passband here and 3000 Hz
    // the upper stopband edge.
    const Signal response = ellResponse(host, "1000, 2000, 3000, 0.5, 50");
    EXPECT_NEAR(gainAt(response, 1000), 1, 1e-3);
    const auto [most, least] = gainRange(response, 1000, 2000);
    EXPECT_LT(most, std::pow(10, 0.5 / 20) * 1.001);
    EXPECT_GT(least, 0.999);
    EXPECT_LT(gainAt(response, 100), 0.01);
    EXPECT_LT(gainAt(response, 10000), 0.01);
}

TEST(ELL, FiltersEachChannelOrPansOne)
{
    Host host;
    host.setInput({impulse(kFrames, 1000), impulse(kFrames, -500)});
    // With no input channel given, each input goes to its own output. The gain is a magnitude, so
    // the impulse of -500 reads as 500.
    const Sound each = host.play("ellset(1000, 2000, 0, 0.5, 60)\nELL(0, 0, 0.3, 1)");
    EXPECT_NEAR(gainAt(each[0], 1000), 1000, 1);
    EXPECT_NEAR(gainAt(each[1], 1000), 500, 0.5);
    EXPECT_LT(gainAt(each[1], 5000), 1);

    host.setInput({impulse(kFrames, 1000)});
    // The design from the earlier ellset still holds. A mono input without a pan value is split
    // evenly, half to each side.
    const Sound centred = host.play("ELL(0, 0, 0.3, 1)");
    EXPECT_NEAR(gainAt(centred[0], 1000), 500, 0.5);
    EXPECT_EQ(maxDifference(centred[0], centred[1]), 0);
    const Sound panned = host.play("ELL(0, 0, 0.3, 1, 0, 0, 0.25)");
    EXPECT_NEAR(gainAt(panned[0], 1000), 250, 0.5);
    EXPECT_NEAR(gainAt(panned[1], 1000), 750, 0.5);
}

TEST(ELL, RefusesWithoutADesignAndWhatItCannotPlay)
{
    Host host;
    host.setInput({Signal(100, 1), Signal(100, 1)});
    // A ripple of 0 makes the design fail, and a failed design leaves ELL with nothing to play
    // until the next ellset succeeds.
    host.parse("ellset(1000, 2000, 0, 0, 60)");
    EXPECT_THAT(host.messages(), HasSubstr("[ELL]:  Filter design failed! Try relaxing specs."));
    EXPECT_THAT(host.refusal("ELL(0, 0, 1, 1)"),
                HasSubstr("[ELL]:  You haven't called ellset to specify filter."));
    host.parse("ellset(1000, 2000, 0, 0.5, 60)");
    const std::pair<std::string, std::string> refusals[] = {
        {"ELL(0, 0, 1, 1, 0, 2)", "You asked for channel 2 of a 2-channel file."},
        {"ELL(0, 0, 1, 1, 0, -2)", "You asked for channel -2 of a 2-channel file."},
        {"ELL(0, 0, 1, 1, 0, 0, 1.5)", "pctleft must be between 0 and 1 (inclusive)."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[ELL]:  " + message)) << score;
    // Channel -1 stands for all channels, unlike the refused -2. A pan value then only brings a
    // message, and the note is still accepted.
    EXPECT_EQ(host.parse("ELL(0, 0, 0.01, 1, 0, -1, 0.3)"), 0);
    EXPECT_THAT(host.messages(), HasSubstr("pctleft ignored unless output is stereo"));

    Host mono({.channels = 1});
    mono.setInput({Signal(100, 1), Signal(100, 1)});
    mono.parse("ellset(1000, 2000, 0, 0.5, 60)");
    EXPECT_THAT(mono.refusal("ELL(0, 0, 1, 1)"),
                HasSubstr("Input and output files have differing numbers of channels,so you have "
                          "to specify 1 input channel."));
}

}  // namespace
}  // namespace vornic::test
