/*
 * Renders short notes through PLACE and MOVE and compares the sound with values worked out from
 * the room's geometry. A score first stores a room with space, then starts a note, and the checks
 * look for sound at the samples where reflections should arrive. Those samples come from mirror
 * images of the source in the walls, turned into time by one helper. MOVE takes its positions from
 * a path, cpath or param call, which must stand before it in the score. Further tests cover the
 * reverb tail, the complaints about bad arguments, allocation and speed.
 */
#include "base/messages.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

// One channel with a peak of 32768, the factor by which the tests multiply an expected gain.
// Having a single channel also makes a request for input channel 1 an error, which the refusal
// cases rely on.
Sound click(int frames = 100)
{
    return {impulse(frames, 32768)};
}

// Front, right, back, left and ceiling; absorption 10 leaves the walls open.
const std::string kRoom = "space(20, 15, -25, -10, 12, 10, 1)\n";

/// The sample at which a path of so many feet arrives.
int arrival(double feet, double rate)
{
    // Sound covers 1080 feet a second here. Adding 0.5 before the cut rounds to the nearest
    // sample: 5 feet are 204.17 samples at 44100 and give 204, and 444.44 at 96000 and give 444.
    return int(feet / 1080 * rate + 0.5);
}

TEST(PLACE, HearsEachReflectionWhereTheImageOfTheSourceLies)
{
    // The source at x = 3, y = 4, five feet away at 36.87 degrees; both microphones at the
    // centre, so that both hear the same. Walls: front 20, right 15, back -25, left -10.
    const double x = 3, y = 4, F = 20, R = 15, B = -25, L = -10;
    // Mirroring the source in the wall at F gives 2F - y, here 36, and the straight line from that
    // image to the listener is as long as the bounced path. The rows hold the source, the four
    // single bounces, the four double bounces between opposite walls and the four corners. The
    // source must stay first, because the checks below take onsets[0] as the direct sound.
    const double images[13][2] = {{x, y},
                                  {x, 2 * F - y},
                                  {2 * R - x, y},
                                  {x, 2 * B - y},
                                  {2 * L - x, y},
                                  {x, 2 * F - 2 * B + y},
                                  {2 * R - 2 * L + x, y},
                                  {x, 2 * B - 2 * F + y},
                                  {2 * L - 2 * R + x, y},
                                  {2 * R - x, 2 * F - y},
                                  {2 * R - x, 2 * B - y},
                                  {2 * L - x, 2 * B - y},
                                  {2 * L - x, 2 * F - y}};
    // The expected loss of the air changes its formula above 59500 frames a second, so there is
    // one rate on either side of that limit.
    for (const float rate : {44100.0f, 96000.0f}) {
        Host host({.rate = rate});
        host.setInput(click());
        const Sound sound = host.play(kRoom + "PLACE(0, 0, 0.001, 1, 5, 36.869898, 0, 0)");
        EXPECT_EQ(maxDifference(sound[0], sound[1]), 0);
        const Signal& out = sound[0];
        std::vector<int> onsets;
        for (const auto& [ix, iy] : images)
            onsets.push_back(arrival(std::hypot(ix, iy), rate));
        // Nothing before the direct sound, and each path starts with a jump.
        EXPECT_EQ(indicesAbove(out, 1e-6).front(), onsets[0]) << rate;
        // The rise over the sample before is tested, not the level, so that what earlier paths
        // leave sounding does not count. The farthest image is hypot(3, 94) = 94 feet away, where
        // division by the distance alone still leaves about 348 of 32768, well above 20.
        for (int k = 0; k < 13; ++k)
            EXPECT_GT(out[onsets[k]] - out[onsets[k] - 1], 20) << rate << " tap " << k;

        // The direct path: the air's loss at 5 feet, worked out from the curve by hand.
        const double position = 511 * 5 / 300.0 * 95 / 512;  // in the curve's own time
        // The position is 1.58, so the base is 0.001 + 0.099 * 0.158 = 0.0166. At 44100 the
        // exponent is 0.679 and the loss 0.062, for an expected peak near 6148; at 96000 the
        // exponent is 0.260 and the loss 0.344, for a peak near 4298.
        const double loss =
            std::pow(0.001 + 0.099 * position / 10,
                     rate > 59500 ? 25000 / rate : 1 - 0.42 * (rate - 25000) / 25000);
        EXPECT_NEAR(out[onsets[0]], (1 - loss) / 5 * 32768, 0.03 * 32768 / 5) << rate;
        // With no reverb the note ends silent after its last path.
        EXPECT_LT(
            peak(between(out, double(*std::ranges::max_element(onsets) + 40) / rate, 1, rate)),
            1e-3);
    }
}

TEST(PLACE, ASmallRoomWithWideMicrophonesKeepsItsLatestPaths)
{
    // Microphones 20 feet apart in a room of 6 by 4 feet: the paths outgrow the room's own size.
    const double x = 0, y = 1, F = 3, R = 2, B = -3, L = -2;
    const double images[13][2] = {{x, y},
                                  {x, 2 * F - y},
                                  {2 * R - x, y},
                                  {x, 2 * B - y},
                                  {2 * L - x, y},
                                  {x, 2 * F - 2 * B + y},
                                  {2 * R - 2 * L + x, y},
                                  {x, 2 * B - 2 * F + y},
                                  {2 * L - 2 * R + x, y},
                                  {2 * R - x, 2 * F - y},
                                  {2 * R - x, 2 * B - y},
                                  {2 * L - x, 2 * B - y},
                                  {2 * L - x, 2 * F - y}};
    Host host;
    host.setInput(click());
    const Signal right =
        host.play("space(3, 2, -3, -2, 8, 10, 1)\nPLACE(0, 0, 0.001, 1, 1, 0, 20, 0)")[1];
    // The right microphone stands at x = 10, hence ix - 10. The longest path comes from the image
    // at 2L - 2R + x = -8: hypot(18, 1) = 18.03 feet, or sample 736 at 44100. A delay line sized
    // from the walls alone could lose it.
    int latest = 0;
    for (const auto& [ix, iy] : images)
        latest = std::max(latest, arrival(std::hypot(ix - 10, iy), kRate));
    EXPECT_GT(right[latest] - right[latest - 1], 20);
    EXPECT_LT(peak(between(right, (latest + 40) / kRate, 1)), 1e-3);
}

TEST(PLACE, AHeadDelaysTheFarEar)
{
    // 90 degrees to the right of a head of 0.5 foot: the left ear's path is longer by
    // 0.25 (pi / 2 + 1) feet, and both lose the filter's delay of 17 samples.
    Host host;
    host.setInput(click());
    const Sound sound = host.play(kRoom + "PLACE(0, 0, 0.001, 1, 5, 90, 0.5, 0)");
    // The near ear is half a head closer than the centre, 4.75 feet or sample 194; the far ear's
    // path bends round the head to 5.39 feet, sample 220.
    const double right = 5 - 0.25, left = right + 0.25 * (M_PI / 2 + 1);
    const int rightAt = arrival(right, kRate), leftAt = arrival(left, kRate);
    // The first reflections, from the side walls, travel about 25 feet and take 23 ms, so a window
    // of 0.02 seconds holds the direct sound alone and its peak cannot be mistaken for a bounce.
    EXPECT_EQ(peakIndex(between(sound[1], 0, 0.02)), rightAt);
    EXPECT_EQ(peakIndex(between(sound[0], 0, 0.02)), leftAt);
    EXPECT_GT(peak(between(sound[1], 0, 0.02)), peak(between(sound[0], 0, 0.02)));

    // Closer than the head filter's own delay, a path is heard after that delay alone; and a
    // source at the very centre is straight ahead.
    const Signal close = host.play(kRoom + "PLACE(0, 0, 0.001, 1, 0.3, 90, 0.5, 0)")[1];
    // The near ear is 0.3 - 0.25 = 0.05 feet from the source, about 2 samples, which is less than
    // the 17 that would have to be taken off.
    EXPECT_EQ(peakIndex(between(close, 0, 0.01)), 17);
    // A distance of zero plays with -0.5 as the seventh argument, while the same note with 0 there
    // is refused further down. A source without a direction invites a division by zero, so the
    // output is checked for NaN and infinity.
    const Sound centre = host.play(kRoom + "PLACE(0, 0, 0.001, 1, 0, 0, -0.5, 0)");
    EXPECT_TRUE(allFinite(centre[0]));
    // The direct sound is the same for both ears; the first reflection comes after 20 feet.
    EXPECT_EQ(maxDifference(between(centre[0], 0, 0.015), between(centre[1], 0, 0.015)), 0);
    // Two silent channels would also be finite and equal, so some sound is required.
    EXPECT_GT(peak(centre[0]), 100);
}

TEST(PLACE, TheTailDecaysInTheReverbTimeAtBothRates)
{
    for (const float rate : {44100.0f, 96000.0f})
        for (const double time : {2.0, 4.0}) {
            Host host({.rate = rate, .printLevel = 0});
            host.setInput(click());
            const Sound sound = host.play(formatted("space(20.5, 15.5, -20.5, -15.5, 12, 10, %g)\n"
                                                    "PLACE(0, 0, 0.001, 1, 10, 30, 0, 1)",
                                                    time));
            // A NaN in the signal would make the measured decay meaningless, so the test stops
            // here instead of going on to measure it.
            ASSERT_TRUE(allFinite(sound[0]));
            // From half a second on, past the paths and the first bloom of the reverberator.
            const double measured = decayTime(between(sound[0], 0.5, 10, rate), rate);
            // A quarter either way allows 1.5 to 2.5 seconds for the first time and 3 to 5 for the
            // second. The ranges do not overlap, so a tail that ignored the reverb time would fail
            // one of them.
            EXPECT_NEAR(measured, time, 0.25 * time) << rate << " " << time;
        }
}

TEST(PLACE, SmallRoomsAndShortTimesDieAway)
{
    // The last argument of space is the reverb time. Zero is accepted and must still die away;
    // only a negative time is refused.
    for (const char* room : {"space(3, 2, -3, -2, 8, 5, 0.5)", "space(6, 4, -6, -4, 8, 3, 0)",
                             "space(20.5, 15.5, -20.5, -15.5, 12, 10, 5)"}) {
        Host host({.printLevel = 0});
        host.setInput(click());
        const Signal out = host.play(std::string(room) + "\nPLACE(0, 0, 0.001, 1, 1, 30, 0, 1)")[0];
        ASSERT_TRUE(allFinite(out)) << room;
        const size_t quarter = out.size() / 4;
        // Comparing quarters of the output works whatever length the note turns out to have; a
        // tenth of the level is a fall of 20 dB.
        EXPECT_LT(rms(Samples(out).last(quarter)), rms(Samples(out).first(quarter)) * 0.1) << room;
    }
}

TEST(MOVE, AStillPathSoundsAsPlaceDoes)
{
    Host host;
    host.setInput(click());
    const Signal place = host.play(kRoom + "PLACE(0, 0, 0.1, 1, 8, 40, 0, 0)")[0];
    // The triplets of path are time, distance and angle in degrees. Both points are the same, so
    // the source stands still at the place given to PLACE above.
    const Signal move = host.play(kRoom + "path(0, 8, 40, 1, 8, 40)\nMOVE(0, 0, 0.1, 1, 0, 0)")[0];
    // The two notes may end at different frames, so the comparison covers the length they share.
    const size_t frames = std::min(place.size(), move.size());
    EXPECT_LT(maxDifference(Samples(place).first(frames), Samples(move).first(frames)), 1e-3);
}

TEST(MOVE, ParamTakesRadiansAndAShortTableIsStretched)
{
    Host host;
    host.setInput(click());
    const Signal place = host.play(kRoom + "PLACE(0, 0, 0.1, 1, 8, 90, 0, 0)")[0];
    // Slot 2 holds the distance, 8 feet, and slot 3 the angle, where 1.5707963 radians are the 90
    // degrees given to PLACE. The second table has 100 values against 4096 in the first, which is
    // what forces the stretching.
    const Signal move = host.play(kRoom + R"(
        makegen(-2, 7, 4096, 8, 4096, 8)
        makegen(-3, 7, 100, 1.5707963, 100, 1.5707963)
        param(2, 3)
        MOVE(0, 0, 0.1, 1, 0, 0))")[0];
    const size_t frames = std::min(place.size(), move.size());
    EXPECT_LT(maxDifference(Samples(place).first(frames), Samples(move).first(frames)), 0.1);
    EXPECT_THAT(host.messages(), HasSubstr("param:  Functions loaded."));
}

TEST(MOVE, ASourceMovingAwayIsHeardLower)
{
    // 100 feet a second away from the listener: the pitch falls by 100 / 1080.
    Host host({.printLevel = 0});
    host.setInput({sine(1000, 44100, 10000)});
    // The expected pitch is 1000 * (1 - 0.0926) = 907.4 Hz. The image in the front wall comes
    // nearer and would sound higher, but it starts 590 feet away and is first heard after 0.54
    // seconds, when the measured window is over.
    const Signal out = host.play(R"(
        space(300, 100, -300, -100, 20, 10, 1)
        path(0, 10, 0, 1, 110, 0)
        MOVE(0, 0, 1, 1, 0, 0))")[0];
    EXPECT_NEAR(strongestFrequency(between(out, 0.2, 0.5), 500, 1500), 1000 * (1 - 100 / 1080.0),
                2);
}

TEST(MOVE, ComesBackIntoTheRoomAndSaysOnceThatItLeft)
{
    Host host;
    // A constant input means that silence in the output can come only from the source's position.
    host.setInput({Signal(44100, 1000)});
    const Signal out = host.play(kRoom + "cpath(0, 0, 30, 1, 0, 30, 2, 0, 5, 3, 0, 5)\n"
                                         "MOVE(0, 0, 1, 1, 0, 0)")[0];
    const std::string messages = host.messages();
    const std::string complaint = "Source location is outside room bounds!!";
    EXPECT_THAT(messages, HasSubstr(complaint));
    EXPECT_EQ(messages.find(complaint), messages.rfind(complaint));
    // Outside until a third of the way, when the path crosses the front wall.
    EXPECT_EQ(peak(between(out, 0, 0.25)), 0);
    // The path's times run from 0 to 3 over a note of one second. At 0.6 seconds its time is 1.8,
    // so the source has come from y = 30 to y = 10, inside the wall at 20.
    EXPECT_GT(peak(between(out, 0.6, 1)), 10);
}

TEST(MOVE, ThresholdSetsTheChunks)
{
    Host host;
    host.setInput(click());
    // The threshold is in seconds, so 0.01 is reported as 10 msec.
    host.play(kRoom + "path(0, 5, 0, 1, 6, 0)\nthreshold(0.01)\nMOVE(0, 0, 0.1, 1, 0, 0)");
    EXPECT_THAT(host.messages(), HasSubstr("Source location updated every 10.00 msec."));
}

TEST(RoomFunctions, StoreWhatTheyAreGivenOrComplain)
{
    Host host;
    // These calls return -1. Positions come in threes, so 2 or 4 arguments are a bad count, and
    // space lacks its seventh argument, the reverb time.
    const std::pair<std::string, std::string> cases[] = {
        {"space(20, 15, -25, -10, 12, 10)", "Not enough arguments"},
        {"path(0, 1)", "Incorrect number of args. Check triplets!"},
        {"cpath(0, 1, 2, 3)", "Incorrect number of args. Check triplets!"},
        {"param(1)", "Incorrect number of args. Should have 2."},
        {"cparam(40, 41)", "You haven't made function table 40."}};
    for (const auto& [call, complaint] : cases) {
        EXPECT_EQ(host.eval(call), -1) << call;
        EXPECT_THAT(host.messages(), HasSubstr(complaint)) << call;
    }
    // These calls return 0, even the matrix with a wrong count, which is ignored and not treated
    // as an error. A pattern factor of 2 is reported as 1.0.
    const std::pair<std::string, std::string> advice[] = {
        {"mikes(90, 2)", "Microphone angles: 90.0 degrees, Pattern factor: 1.0"},
        {"mikes_off()", "Microphone usage turned off."},
        {"matrix(1.5)", "Default matrix.  Gain set to 1.5"},
        {"matrix(1, 2, 3)", "Incorrect number of args.  Ignoring matrix."}};
    for (const auto& [call, said] : advice) {
        EXPECT_EQ(host.eval(call), 0) << call;
        EXPECT_THAT(host.messages(), HasSubstr(said)) << call;
    }
}

TEST(RoomFunctions, AMatrixOfTheScoresOwnReplacesTheDefaultUntilAGainOfZero)
{
    // Without feedback the reverberator's lines pass the sound once, and the tail is soon over.
    std::string silent = "matrix(1";
    // After the gain come 144 entries, a full matrix of 12 by 12; zeros everywhere cut the
    // feedback.
    for (int i = 0; i < 144; ++i)
        silent += ", 0";
    silent += ")\n";
    const std::string note = "space(20.5, 15.5, -20.5, -15.5, 12, 10, 2)\n"
                             "PLACE(0, 0, 0.001, 1, 10, 30, 0, 1)";
    Host host({.printLevel = 4});
    host.setInput(click());
    const double fed = rms(between(host.play(note)[0], 0.5, 1.5));
    // All three notes share one host because a matrix stays in force from one score to the next.
    // The last note would come out as quiet as this one if matrix(0) did not bring the default
    // back.
    const double once = rms(between(host.play(silent + note)[0], 0.5, 1.5));
    EXPECT_THAT(host.messages(), HasSubstr("Loaded 12x12 values."));
    const double again = rms(between(host.play("matrix(0)\n" + note)[0], 0.5, 1.5));
    // Without a floor under the first level, the two comparisons after it could pass on silence.
    EXPECT_GT(fed, 0.01);
    EXPECT_LT(once, fed * 1e-3);
    EXPECT_NEAR(again, fed, fed * 1e-6);

    std::string full = "matrix(1";
    // This puts twelve nonzero entries in a row, where four are allowed.
    for (int i = 0; i < 144; ++i)
        full += ", 0.1";
    EXPECT_THAT(host.refusal(full + ")\n" + note),
                HasSubstr("A matrix row may have at most four nonzero entries."));
}

TEST(PLACE, RefusesRoomsAndFieldsItCannotUse)
{
    // A distance of 30 feet straight ahead lies beyond the front wall at 20 and yields two
    // messages, so that note appears twice. A back wall at +25 makes the length 20 - 25 = -5.
    const std::pair<std::string, std::string> cases[] = {
        {"PLACE(0, 0, 1, 1, 5, 0, 0, 0)", "You must call setup routine `space' first."},
        {kRoom + "PLACE(0, 0, 1, 1, 5, 0, 0)", "Wrong number of args."},
        {kRoom + "PLACE(0, 0, 1, 1, 30, 0, 0, 0)", "Source location is outside room bounds!!"},
        {kRoom + "PLACE(0, 0, 1, 1, 30, 0, 0, 0)", "roomtrig failed."},
        {kRoom + "PLACE(0, 0, 1, 1, 0, 0, 0, 0)", "Zero source distance not allowed!"},
        {kRoom + "PLACE(0, 0, 1, 1, 5, 0, 0, 0, 1)",
         "You asked for channel 1 of a 1-channel input file."},
        {kRoom + "PLACE(0, 0, 1, 1, 5, 0, 0, 0, -2)", "You asked for channel -2"},
        {"space(20, 15, 25, -10, 12, 10, 1)\nPLACE(0, 0, 1, 1, 5, 0, 0, 0)",
         "length, width and height must be greater than 0"},
        {"space(20, 15, -25, -10, 12, 10, -1)\nPLACE(0, 0, 1, 1, 5, 0, 0, 0)",
         "The reverb time must not be negative."},
        {kRoom + "MOVE(0, 0, 1, 1, 0)", "Wrong number of args."},
        {"space(1000000000, 15, -25, -10, 12, 10, 1)\nPLACE(0, 0, 1, 1, 5, 0, 0, 0)",
         "This room is too large to hold the paths' delays."}};
    for (const auto& [call, complaint] : cases) {
        // A new host for each case keeps a room stored by one score from reaching the next.
        Host host;
        host.setInput(click());
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
    }
    Host mono({.channels = 1});
    mono.setInput(click());
    EXPECT_THAT(mono.refusal(kRoom + "PLACE(0, 0, 1, 1, 5, 0, 0, 0)"),
                HasSubstr("Output must be stereo."));
}

TEST(RoomSimulator, RunsFastAndAllocatesNothingInATick)
{
    // The score covers a still source, a moving one and one heard through the microphones that
    // mikes sets for the note after it.
    const std::string score = kRoom + R"(
        PLACE(0, 0, 1, 1, 5, 30, 0.5, 1)
        path(0, 5, 0, 1, 10, 3.14)
        MOVE(0, 0, 1, 1, 0.5, 1)
        mikes(45, 0.5)
        PLACE(0, 0, 1, 1, 5, 30, 2, 1))";
    EXPECT_EQ(Host::tickAllocations(score, click(), 3), 0);

    // The allocation check above has already run, so the test returns here and is not marked as
    // skipped.
    if (!timingsCount())
        return;
    // The fastest of three, so that a busy machine does not fail it.
    for (const char* note : {"PLACE(0, 0, 1, 1, 5, 30, 0.5, 1)", "MOVE(0, 0, 1, 1, 0.5, 1)"}) {
        double fastest = 1e9, seconds = 0;
        for (int round = 0; round < 3; ++round) {
            Host host({.printLevel = 0});
            // The host and its input are made before the clock starts; parsing the score and
            // rendering are timed together.
            host.setInput({noise(44100, 1000)});
            const auto begin = std::chrono::steady_clock::now();
            const Sound sound = host.play(kRoom + "path(0, 5, 0, 1, 10, 3.14)\n" + note);
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
            fastest = std::min(fastest, spent.count());
            seconds = double(sound[0].size()) / kRate;
        }
        // The length includes the tail after the note, so two seconds of output, for example,
        // would have to be rendered in under 40 ms.
        EXPECT_LT(fastest * 50, seconds) << note;
    }
}

}  // namespace
}  // namespace vornic::test
