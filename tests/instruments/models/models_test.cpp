/*
 * Plays physical-model instruments and checks their pitch, first samples, field and table
 * handling, and behaviour under extreme settings. Sounds that are compared come mostly from fresh
 * engines, so tables or state left by one note cannot reach another. Expected values are small
 * products taken from the model's constants, which makes a change in a start-up state or a delay
 * length visible.
 */
#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;
using testing::Not;

// The trailing space matters, because notes are appended directly to this text.
const std::string kSine = R"(sine = maketable("wave", 1000, "sine") )";

/// A field that has one value for the first half of a note and another for the second.
std::string step(double from, double to)
{
    // Three entries span two steps. Without interpolation the first value holds until the middle,
    // and the third repeats the second so that the very end of the note does not change.
    return formatted(R"(maketable("literal", "nonorm", "nointerp", 3, %g, %g, %g))", from, to, to);
}

/// One note in a fresh engine, in mono.
Signal play(const std::string& score, float rate = kRate)
{
    return Host({.rate = rate, .channels = 1}).play(kSine + score)[0];
}

/// A note of two seconds for each pitched instrument, with its frequency left open.
struct Pitched {
    const char* call;
    // Relative to the frequency asked for: 0.03 at 330 Hz allows 9.9 Hz.
    double tolerance;
};
constexpr Pitched kPitched[] = {
    {"MBLOWBOTL(0, 2, 10000, %s, 0.05, 0.8)", 0.03},
    {"MBLOWHOLE(0, 2, 10000, %s, 0.1, 0.8, 0.5, 0, 0)", 0.005},
    {"MBOWED(0, 2, 10000, %s, 1, 1, 0, 0.5, 0.8, 0.9, 0.5, sine)", 0.012},
    {"MCLAR(0, 2, 10000, %s, 0.1, 0.8, 0.5)", 0.003},
    {"MSAXOFONY(0, 2, 10000, %s, 0.1, 0.8, 0.5, 0.5, 0.2)", 0.01},
    {"MSITAR(0, 2, 10000, %s, 0.8)", 0.02},
    {"MMODALBAR(0, 2, 10000, %s, 0.5, 0.4, 1)", 0.001},
    {"MBANDEDWG(0, 2, 10000, %s, 0, 0, 0.8, 1, 0.2, 1, 0)", 0.01},
};

TEST(ModelInstruments, FollowTheirFrequencyAtTheEnginesRate)
{
    constexpr float kOtherRate = 48000;
    for (const auto& [call, tolerance] : kPitched) {
        // A delay length worked out for 44100 but run at 48000 would turn 330 Hz into about 359
        // Hz, outside even the widest tolerance. Each half is measured from 0.5 s after its
        // frequency is set, once the model has settled.
        const Signal sound = play(formatted(call, step(330, 400).c_str()), kOtherRate);
        for (const auto& [from, hz] : {std::pair{0.5, 330.0}, {1.5, 400.0}}) {
            const Samples half = between(sound, from, from + 0.45, kOtherRate);
            EXPECT_NEAR(strongestFrequency(half, 200, 600, kOtherRate), hz, tolerance * hz) << call;
        }
    }
}

TEST(ModelInstruments, TheFirstSamplesAreThoseWorkedOutByHand)
{
    // Breath 0.7 meets the closed reed's 0.7 + 0.31 * 0.7, and arrives 49 samples later.
    const Signal clarinet = play("MCLAR(0, 0.1, 1000, 44100 / 101, 0, 0.5, 0.5)");
    // The sample before the arrival must still be silent, which fixes the delay exactly. The value
    // that follows is 2505 * 0.7 * (1 - 0.917), about 145.5.
    EXPECT_NEAR(clarinet[48], 0, 1e-3);
    EXPECT_NEAR(clarinet[49], 5 * 1000 * 0.501 * 0.7 * (1 - 0.917), 1e-3);

    EXPECT_NEAR(play("MBLOWBOTL(0, 0.1, 1000, 300, 0, 0.5)")[0], 1000 * 0.2 * 0.501 * 1.2, 1e-3);

    // The slide, truncated, holds over the frequency. The lips open by (0.03 * 0.3)².
    const Signal brass = play("MBRASS(0, 0.1, 1000, 300, 70.9, 300, 1)");
    // 70.9 is cut to 70 frames of delay, so samples 0 to 69 are silent and the first sound is
    // 10000 * 0.000081 * 0.3 = 0.243.
    EXPECT_EQ(peak(Samples(brass).first(70)), 0);
    EXPECT_NEAR(brass[70], 10 * 1000 * 0.009 * 0.009 * 0.3, 1e-6);

    EXPECT_NEAR(play("MMESH2D(0, 0.1, 1000, 3, 3, 0, 0, 1, 0.5)")[3], 500, 1e-3);
}

TEST(ModelInstruments, TableOneReplacesTheExcitationFieldAndPanDefaultsToTheMiddle)
{
    const std::string call = "MBLOWBOTL(0, 0.1, 1000, 300, 0, 0.5";
    const double full = 1000 * 0.2 * 0.501 * 1.2;
    EXPECT_NEAR(Host().play(call + ")")[1][0], full / 2, 1e-3);

    const Sound panned = Host().play(call + ", 0.75, 0.5)");
    // The field after the pan halves the excitation, and the pan of 0.75 is the share of the left
    // channel: about 45.1 on the left and 15.0 on the right out of a full 120.24.
    EXPECT_NEAR(panned[0][0], full * 0.5 * 0.75, 1e-3);
    EXPECT_NEAR(panned[1][0], full * 0.5 * 0.25, 1e-3);

    // The table starts at 0.25, and the result is a quarter of full. If the table multiplied the
    // field of 0.5 instead of replacing it, an eighth would come out.
    EXPECT_NEAR(play("makegen(-1, 18, 100, 0,0.25, 1,1) " + call + ", 0, 0.5)")[0], full / 4, 1e-3);
}

TEST(ModelInstruments, TableOneIsAnEnvelopeForTheBandedWaveguideAndTheMeshWhateverItsSize)
{
    const std::string calls[] = {"MBANDEDWG(0, 1, 1000, 300, 0, 1, 1, 3, 0, 1, 0)",
                                 "MMESH2D(0, 1, 1000, 12, 11, 0.3, 0.4, 1, 1)"};
    const Signal plain[] = {play(calls[0]), play(calls[1])};
    for (int i : {0, 1}) {
        const Signal faded =
            play(formatted("makegen(1, 18, %d, 0,1, 1,0) ", i ? 50000 : 1000) + calls[i]);
        // The line from 1 to 0 stands at 0.75 after a quarter of the note. The two table sizes,
        // 1000 and 50000, must give the same result, so the reading position has to scale with the
        // size.
        EXPECT_NEAR(rms(between(faded, 0.245, 0.255)) / rms(between(plain[i], 0.245, 0.255)), 0.75,
                    0.005);
    }
}

TEST(MBOWED, TheVibratoLiesAboveThePitch)
{
    // A square wave at 1 Hz, so half a second at each extreme.
    const Signal sound = play(R"(square = maketable("literal", 8, 1,1,1,1, -1,-1,-1,-1)
        MBOWED(0, 2, 10000, 220, 1, 1, 0.05, 0.5, 0.8, 0.9, 0.5, square))");
    // The depth is 0.05 and the wave swings from 1 to -1, lifted so that its lowest point is the
    // pitch itself: 220 * (1 + 0.05 * 2) = 242 Hz at the top and 220 Hz at the bottom.
    EXPECT_NEAR(strongestFrequency(between(sound, 1.05, 1.35), 150, 300), 242, 2);
    EXPECT_NEAR(strongestFrequency(between(sound, 1.55, 1.85), 150, 300), 220, 2);
}

TEST(MBOWED, TakesWhatIsLeftOutFromNumberedTablesOrIsRefused)
{
    const std::string call = "MBOWED(0, 0.2, 10000, 220, 5, 7, 0.01, 0.5, 0.125";
    const Signal fromFields = play(call + ", 0.75, 0.5, sine)");
    {
        Host host;
        EXPECT_THAT(host.refusal(call + ", 0.75, 0.5)"),
                    HasSubstr("[MBOWED]:  no vibrato waveform in function slot 4 or p11"));
        // Table 4 now supplies the waveform, so the refusal moves on to the next thing missing.
        // The order matters: the check above needs slot 4 still empty.
        EXPECT_THAT(host.refusal("makegen(4, 10, 1000, 1) " + call + ", 0.75)"),
                    HasSubstr("no bow position in function slot 3 or p10"));
    }
    // Tables 2, 3 and 4 stand in for the last three fields, with the constants 0.75 and 0.5 of the
    // first version, so both notes should sound alike.
    const Signal fromTables = play("makegen(-2, 18, 10, 0,0.75, 1,0.75) "
                                   "makegen(-3, 18, 10, 0,0.5, 1,0.5) makegen(4, 10, 1000, 1) " +
                                   call + ")");
    EXPECT_LT(maxDifference(fromTables, fromFields), 0.01 * peak(fromFields));
}

TEST(MMODALBAR, EveryNoteGetsTheSameStrikeAndDecaysByItsPreset)
{
    const std::string call = "MMODALBAR(0, 1, 10000, 300, 0.5, 0.4, 8)";
    const Signal sound = play(call);
    EXPECT_EQ(sound, play(call));
    // The preset decays by 0.999 a sample. A fall to a thousandth takes 3 / 0.000434, about 6904
    // samples or 0.157 s.
    EXPECT_NEAR(decayTime(between(sound, 0.01, 1)), -3 / std::log10(0.999) / kRate, 0.01);
}

TEST(MBANDEDWG, ThePressureAloneChoosesBetweenStrikeAndBow)
{
    const auto with = [](const char* pluck, const char* pressure, const char* velocity) {
        return play(formatted("MBANDEDWG(0, 0.1, 1000, 300, 0, %s, 1, 1, %s, 1, 0, 0.5, %s)", pluck,
                              pressure, velocity));
    };
    EXPECT_EQ(peak(with("1", "0.2", "0")), 0);  // a bow at rest
    EXPECT_GT(peak(with("0", "0", "0")), 100);
    // With no pressure the note is a strike, and changing both the first field and the velocity
    // leaves every sample the same.
    EXPECT_EQ(with("0", "0", "0"), with("1", "0", "1"));

    Host host;
    // The note that gives a velocity goes first on this host, so the message can only come from
    // the second, which bows without one.
    host.parse("MBANDEDWG(0, 0.1, 1000, 300, 0, 0, 1, 1, 0.2, 1, 0, 0.5, 1)");
    EXPECT_THAT(host.messages(), Not(HasSubstr("velocity curve")));
    host.parse("MBANDEDWG(0, 0.1, 1000, 300, 0, 0, 1, 1, 0.2, 1, 0, 0.5)");
    EXPECT_THAT(host.messages(), HasSubstr("MBANDEDWG:  Setting velocity curve to all 1's."));
}

TEST(MSHAKERS, ShakesOnceAndAgainWhenTheEnergyChanges)
{
    const Signal sound = play("MSHAKERS(0, 1, 1000, " + step(0.5, 1) + ", 0.5, 0.5, 0.5, 1)");
    // The energy falls by 0.997 a sample and sound stops below 0.3: about 1934 samples from 100
    // and 2164 from 200. The second check is looser because a changed field is noticed only at the
    // next control period, up to 44 frames late.
    const auto lastFrame = [](double energy) { return std::log(0.3 / energy) / std::log(0.997); };
    EXPECT_NEAR(indicesAbove(between(sound, 0, 0.45)).back(), lastFrame(100), 1);
    EXPECT_NEAR(indicesAbove(between(sound, 0.5, 1)).back(), lastFrame(200), 45);
}

TEST(ModelInstruments, WildSettingsNeverReachTheBusesAndAreReportedOnce)
{
    const std::pair<const char*, const char*> cases[] = {
        {"MMODALBAR(0, 0.2, 1000, 300, 3, 0.4, 0)", "strike amplitude is greater"},
        {"MMODALBAR(0, 0.2, 1000, 300, -50, 0.4, -999999999999)", "strike amplitude is less"},
        {"MBANDEDWG(0, 0.2, 1000, 300, 0, 0, 1, 1, 0.2, 1, 5)", "unstable"},
        {"MBLOWBOTL(0, 0.2, 1000, 300, 1000, 1)", "unstable"},
        {"MBOWED(0, 0.2, 1000, 10, 0, 0, 0.01, 0.5, 1, 0.5, 0.5, sine)", "too big"},
        {"MBOWED(0, 0.2, 1000, 0, -9, 5, 0.01, 0.5, 1, 0.5, 0.5, sine)", "less than or equal"},
        {"MSITAR(0, 0.2, 1000, 20, 1)", "too big"},
        {"MBRASS(0, 0.2, 1000, 200, 999999999999 * (2 + sine), 300, 1)", "too big"},
        {"MMESH2D(0, 0.2, 1000, 65540, 4, 0, 0, 1, 1)", "Maximum length"},
    };
    for (const auto& [call, report] : cases) {
        Host host;
        EXPECT_LT(peak(host.play(kSine + call)[0]), 1e12) << call;
        const std::string messages = host.messages();
        EXPECT_THAT(messages, HasSubstr(report)) << call;
        // The first and last occurrence coincide only if the report appears once, however many
        // blocks the trouble lasts.
        EXPECT_EQ(messages.find(report), messages.rfind(report)) << call;
    }
    EXPECT_THAT(Host({.channels = 4}).refusal("MCLAR(0, 1, 1000, 300, 0, 0.5, 0.5)"),
                HasSubstr("[MCLAR]:  Can't handle more than 2 output channels."));
}

TEST(ModelInstruments, AllocateNothingInATick)
{
    // The glide from 800 to 20 keeps the delay lengths changing throughout the note, so memory
    // taken when a delay grows would be counted.
    std::string score = kSine + R"(glide = maketable("line", "nonorm", 10, 0,800, 1,20)
        MBRASS(0, 1, 1000, glide, 300, glide, 1)
        MMESH2D(0, 1, 1000, 12, 12, 0.3, 0.4, 1, 1)
        for (type = 0; type < 23; type += 1) { MSHAKERS(0, 1, 1000, sine, sine, sine, sine, type) }
    )";
    for (const Pitched& note : kPitched)
        score += formatted(note.call, "glide") + "\n";
    EXPECT_EQ(Host::tickAllocations(score), 0);
}

}  // namespace
}  // namespace vornic::test
