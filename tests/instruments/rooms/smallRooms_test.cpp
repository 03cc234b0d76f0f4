#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>
#include <sstream>

namespace vornic::test {
namespace {

using testing::HasSubstr;

Sound click(int channels = 1)
{
    return Sound(channels, impulse(100, 32768));
}

const char* const kRoomset = "roomset(40, 30, 0.3, 0.6, 0.5, 0.6, 0.7, 0.8, 1, %s)\n";

TEST(ROOM, SpreadsTheWholeAmplitudeOverThirteenPathsThatTheDirectOneLeads)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        Host host({.rate = rate});
        host.setInput(click());
        const Sound sound = host.play(formatted(kRoomset, "0") + "ROOM(0, 0, 0.01, 2, 0)");
        double sum = 0;
        for (const Signal& side : sound)
            for (float x : side)
                sum += x;
        // Left and right gains of a path share its amplitude, and the amplitudes sum to 1.
        EXPECT_NEAR(sum, 2 * 32768, 0.05) << rate;
        const std::vector<int> left = indicesAbove(sound[0], 1e-3);
        EXPECT_EQ(left.front(), 0);
        EXPECT_LE(left.size(), 13u);
        EXPECT_GE(left.size(), 8u);
        // The note lasts as long as the input and the longest path.
        EXPECT_GT(double(sound[0].size()) / rate, 0.01 + double(left.back()) / rate - 0.01);
    }
}

TEST(ROOM, PlaysEachPathOfTheTableThatRoomsetPrints)
{
    Host host;
    host.setInput(click());
    testing::internal::CaptureStdout();
    host.parse("roomset(40, 30, 0.3, 0.6, 0.5, 0.6, 0.7, 0.8, 1, 0.4)");
    std::istringstream table(testing::internal::GetCapturedStdout());
    std::string heading;
    std::getline(table, heading);
    EXPECT_EQ(heading, " x-loc   y-loc   delay    sloc     amp");
    const double L = 40, W = 30, sourceX = 0.3 * L, sourceY = 0.6 * W;
    const Sound sound = host.play("ROOM(0, 0, 0.01, 1)");
    std::vector<double> left(sound[0].size()), right(sound[1].size());
    double direct = 0;
    for (int i = 0; i < 13; ++i) {
        double x, y, delay, sloc, amp;
        table >> x >> y >> delay >> sloc >> amp;
        // The first four points lie in the left half of the room, the next four in the right,
        // and the last four on the listener's wall; the thirteenth is the source.
        if (i < 4) {
            EXPECT_LE(x, L / 2 + 0.01) << i;
        } else if (i < 8) {
            EXPECT_GE(x, L / 2 - 0.01) << i;
        } else if (i < 12) {
            EXPECT_EQ(y, 0) << i;
        }
        EXPECT_TRUE(x >= 0 && x <= L && y >= 0 && y <= W) << i;
        // Each path goes from the source by the point to the listener at (L / 2, 0).
        const double toListener = std::hypot(x - L / 2, y);
        const double length = toListener + std::hypot(x - sourceX, y - sourceY);
        if (i == 12)
            direct = length;
        EXPECT_NEAR(std::acos(-(x - L / 2) / toListener) / M_PI, sloc, 1e-4) << i;
        const int at = int(delay * kRate);
        left[at] += (1 - sloc) * amp * 32768;
        right[at] += sloc * amp * 32768;
        if (i == 12) {
            EXPECT_EQ(delay, 0);
        }
    }
    EXPECT_NEAR(direct, std::hypot(sourceX - L / 2, sourceY), 0.01);
    // The table's delays are rounded to 10 microseconds, so a path may sound a sample from where
    // they put it: the running sums of the output keep within those of the table a sample either
    // side, all contributions being positive.
    for (int side = 0; side < 2; ++side) {
        const std::vector<double>& expected = side == 0 ? left : right;
        double heard = 0, before = 0, upTo = expected[0];
        for (size_t i = 0; i + 1 < expected.size(); ++i) {
            heard += sound[side][i];
            upTo += expected[i + 1];
            EXPECT_GE(heard, before - 1) << side << " " << i;
            EXPECT_LE(heard, upTo + 1) << side << " " << i;
            before += expected[i];
        }
        EXPECT_NEAR(heard, before, 1);
    }
}

TEST(ROOM, ASeedOfZeroIsThreeTenths)
{
    Host host;
    host.setInput(click());
    const Sound zero = host.play(formatted(kRoomset, "0") + "ROOM(0, 0, 0.01, 1)");
    const Sound other = host.play(formatted(kRoomset, "0.3") + "ROOM(0, 0, 0.01, 1)");
    EXPECT_EQ(maxDifference(zero[0], other[0]), 0);
    const Sound third = host.play(formatted(kRoomset, "0.7") + "ROOM(0, 0, 0.01, 1)");
    EXPECT_GT(maxDifference(zero[0], third[0]), 1);
}

TEST(ROOM, ANegativeSeedStillDrawsPointsOnTheWalls)
{
    Host host;
    testing::internal::CaptureStdout();
    host.parse("roomset(40, 30, 0.3, 0.6, 0.5, 0.6, 0.7, 0.8, 1, -0.7)");
    std::istringstream table(testing::internal::GetCapturedStdout());
    std::string heading;
    std::getline(table, heading);
    for (int i = 0; i < 12; ++i) {
        double x, y, delay, sloc, amp;
        ASSERT_TRUE(table >> x >> y >> delay >> sloc >> amp) << i;
        EXPECT_TRUE(x >= 0 && x <= 40 && y >= 0 && y <= 30) << i << ": " << x << ", " << y;
        // The first four in the left half of the room, the next four in the right one.
        if (i < 4) {
            EXPECT_LE(x, 20.01) << i;
        } else if (i < 8) {
            EXPECT_GE(x, 19.99) << i;
        }
    }
}

TEST(ROOM, RefusesBadRoomsAndChannels)
{
    Host host;
    host.setInput(click());
    const std::pair<std::string, std::string> functions[] = {
        {"roomset(40, 30, 0.3, 0.6, 0.5, 0.6, 0.7, 0.8)", "Not enough args."},
        {"roomset(0, 30, 0.3, 0.6, 0.5, 0.6, 0.7, 0.8, 1)", "length and width must be greater"},
        {"roomset(40, 30, 0.3, 0.6, 0, 0.6, 0.7, 0.8, 1)", "Wall coefficients must lie"},
        {"roomset(40, 30, 0.3, 0.6, 0.5, 0.6, 1, 0.8, 1)", "Wall coefficients must lie"},
        {"roomset(40, 30, 0.5, 0, 0.5, 0.6, 0.7, 0.8, 1)", "must not stand on the listener"}};
    for (const auto& [call, complaint] : functions) {
        EXPECT_EQ(host.eval(call), -1) << call;
        EXPECT_THAT(host.messages(), HasSubstr(complaint)) << call;
    }
    // None of those stored a room.
    EXPECT_THAT(host.refusal("ROOM(0, 0, 1, 1)"), HasSubstr("You need to call roomset before"));

    const std::pair<std::string, std::string> cases[] = {
        {formatted(kRoomset, "0") + "ROOM(0, 0, 1, 1, 1)",
         "You asked for channel 1 of a 1-channel input file."},
        {formatted(kRoomset, "0") + "ROOM(0, 0, 1, 1, -2)", "You asked for channel -2"},
        // Paths of some fifteen minutes.
        {"roomset(1000000, 30, 0.3, 0.6, 0.5, 0.6, 0.7, 0.8, 1)\nROOM(0, 0, 1, 1)",
         "This room is too large to hold the paths' delays."}};
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
}

/// A still source at (0, 11) in a room of 40 x 40 feet, between ears 1 foot apart.
const std::string kStill = R"(
    timeset(0, 0, 11)
    timeset(1, 0, 11)
    MROOM(0, 0, 0.01, 1, 20, 20, %g, 100, 0.5, 0)
)";

TEST(MROOM, HearsTheDirectPathAndTheFourWallsWhereTheGeometryPutsThem)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        Host host({.rate = rate});
        host.setInput(click());
        const Signal right = host.play(formatted(kStill.c_str(), 0.5))[1];
        // Images of the source in the walls y = 20, x = 20, y = -20, x = -20, and the right ear
        // at (0.5, 1).
        const double images[][2] = {{0, 11}, {0, 29}, {40, 11}, {0, -51}, {-40, 11}};
        const double direct = std::hypot(0 - 0.5, 11 - 1);
        for (const auto& [x, y] : images) {
            const double distance = std::hypot(x - 0.5, y - 1);
            const double samples = distance / 1086 * rate;
            const int whole = int(samples);
            const double gain = std::pow(10, -6 * (distance - direct) / direct / 20);
            // The read comes after the write, so that each path is a sample short.
            EXPECT_NEAR(right[whole - 1] + right[whole], gain * 32768, 2) << rate << " " << x;
        }
        EXPECT_EQ(indicesAbove(right).front(), int(direct / 1086 * rate) - 1) << rate;
    }
}

TEST(MROOM, TheTrajectorysTimesAreStretchedOverTheInput)
{
    // Points at times 0, 1 and 2 over 4 seconds of input: the source reaches the second point, 30
    // feet ahead of the ears, after 2 seconds, and stays there.
    Host host;
    Signal clicks(4 * 44100, 0);
    clicks[0] = clicks[88200] = 32768;
    host.setInput({clicks});
    const Signal right = host.play(R"(
        timeset(0, 0, 11)
        timeset(1, 0, 31)
        timeset(2, 0, 31)
        MROOM(0, 0, 4, 1, 100, 100, 0, 0, 0.5, 0))")[1];
    const std::vector<int> heard = indicesAbove(between(right, 2, 3), 1e-3);
    ASSERT_FALSE(heard.empty());
    const double feet = std::hypot(0.5, 31 - 1);
    EXPECT_NEAR(heard.front(), feet / 1086 * kRate - 1, 1);
}

TEST(MROOM, PathsOfASecondOrMoreAreSilent)
{
    // Every wall is some 1200 feet away, so that each reflection takes more than the line's
    // second; only the direct sound, after 10 feet, is heard.
    Host host;
    host.setInput(click());
    const Signal right = host.play(R"(
        timeset(0, 0, 11)
        timeset(1, 0, 11)
        MROOM(0, 0, 0.01, 1, 600, 600, 0, 100, 0.5, 0))")[1];
    EXPECT_GT(peak(between(right, 0, 0.02)), 1000);
    EXPECT_EQ(peak(between(right, 0.02, 2)), 0);
}

TEST(MROOM, TheReverberatorDecaysInItsTime)
{
    Host host;
    host.setInput(click());
    const Signal left = host.play(formatted(kStill.c_str(), 2.0))[0];
    EXPECT_NEAR(decayTime(between(left, 0.1, 2.01)), 2, 0.3);
}

TEST(MROOM, RefusesWhatItCannotPlay)
{
    const std::pair<std::string, std::string> cases[] = {
        {"timeset(0, 1, 1)\nMROOM(0, 0, 1, 1, 20, 20, 1, 50, 0.5)",
         "Must have at least two timeset calls before MROOM."},
        {"MROOM(0, 0, 1, 1, 20, 20, 1, 50, 0.5)",
         "Must have at least two timeset calls before MROOM."},
        {"timeset(0, 1, 1)\ntimeset(0, 1, 2)\nMROOM(0, 0, 1, 1, 20, 20, 1, 50, 0.5)",
         "The last timeset time must be greater than 0."},
        {"timeset(0, 1, 1)\ntimeset(1, 1, 2)\nMROOM(0, 0, 1, 1, 20, 20, -1, 50, 0.5)",
         "Reverb time must not be negative."},
        {"timeset(0, 1, 1)\ntimeset(1, 1, 2)\nMROOM(0, 0, 1, 1, 20, 20, 1, 50, 0.5, -2)",
         "You asked for channel -2 of a 1-channel input file."}};
    for (const auto& [call, complaint] : cases) {
        Host host;
        host.setInput(click());
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
    }
    Host host;
    host.setInput(click());
    EXPECT_EQ(host.eval("timeset(1, 1, 1) + timeset(0, 1, 2)"), -1);
    EXPECT_THAT(host.messages(), HasSubstr("Times must not fall."));
    // Beyond a float's range: such times would make NaN of the trajectory's steps.
    const std::string endless = "(1000000000 * 1000000000 * 1000000000 * 1000000000 * 1000)";
    EXPECT_EQ(host.eval("timeset(-" + endless + ", 1, 1)"), -1);
    EXPECT_EQ(host.eval("timeset(" + endless + ", 1, 1)"), -1);
    EXPECT_THAT(host.messages(), HasSubstr("Times must be finite."));
    std::string score;
    for (int i = 2; i <= 101; ++i)
        score += formatted("timeset(%d, 1, 1)\n", i);
    host.play(score + "MROOM(0, 0, 0.01, 1, 20, 20, 0, 50, 0.5)");
    EXPECT_THAT(host.messages(), HasSubstr("Can only have 100 timeset calls for each MROOM."));
}

TEST(MROOM, ASourceOnTheEarsLineBetweenThemHasNoDirectSound)
{
    Host host;
    host.setInput(click());
    const Sound sound = host.play(R"(
        timeset(0, 0, 0)
        timeset(1, 0, 0)
        MROOM(0, 0, 0.01, 1, 2, 2, 0, 100, 0.5, 0))");
    // The direct path would come after 1.118 feet; the nearest reflection, from the wall y = 2,
    // comes after hypot(0.5, 3) = 3.04 feet.
    EXPECT_EQ(peak(between(sound[1], 0, 3 / 1086.0)), 0);
    EXPECT_GT(peak(sound[1]), 1000);
}

TEST(SmallRooms, AllocateNothingInATick)
{
    EXPECT_EQ(Host::tickAllocations(formatted(kRoomset, "0") + R"(
        ROOM(0, 0, 0.5, 1)
        timeset(0, -10, 5)
        timeset(1, 10, 5)
        MROOM(0, 0, 0.5, 1, 20, 20, 1, 50, 0.5))",
                                    click()),
              0);
}

}  // namespace
}  // namespace vornic::test
