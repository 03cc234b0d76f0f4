/*
 * Plays one note per instrument and requires its best time to stay under a fiftieth of the note's
 * length. The work is done only when timingsCount() allows it; otherwise the test is skipped. One
 * Host is shared by all the notes, so its input and the named tables have to be set before the
 * loop.
 */
#include "support/Host.h"
#include "support/timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace vornic::test {
namespace {

/// A typical note of each instrument, of kSeconds, on stereo output.
constexpr double kSeconds = 4;
// As an amplitude, env fades in and out over a tenth of the note each, 0.4 s here.
const std::string kTables = R"(
    wave = maketable("wave", 1024, "sine")
    env = maketable("line", 1000, 0,0, 1,1, 9,1, 10,0)
    straight = maketable("line", "nonorm", 1001, 0, -1, 1, 1)
)";
const char* const kNotes[] = {
    "AM(0, 0, 4, 10000, 200, 0, 0.5)",
    "AMINST(0, 4, 1000 * env, 440, 110, 0.5, 0.5)",
    "FMINST(0, 4, 1000 * env, 440, 220, 1, 5, 0.5, wave, env)",
    "WAVESHAPE(0, 4, 8.09, 0, 1, 1000 * env, 0.5, wave, straight, env)",
    "MULTIWAVE(0, 4, 1000, wave, 440, 1, 0, 0.2, 660, 0.5, 90, 0.8, 880, 0.3, 0, 0.5)",
    "MULTIFM(0, 4, 1000, 3, 0.5, 440, wave, 220, wave, 110, wave, 2, 1, 2, 3, 2, 1, 1, 0, 1)",
    "WIGGLE(0, 4, 1000, 8.09, 2, 1, 4, 1, wave, wave, -1.5, 2, 2000, 0.5)",
    "WAVY(0, 4, 1000, 440, 331, 0.25, wave, wave, \"sin(a * 3) * b\", 0.5)",
    "HALFWAVE(0, 4, 220, 1000, wave, wave, 0.3, 0.5)",
    "SYNC(0, 4, 110, 1000, 370, wave, 0.5)",
    "VWAVE(0, 4, 220, 1000, env, 0.5, wave, straight, wave)",
    "BWESINE(0, 4, 1000, 440, 0.4, 0, 0.5, wave)",
    // Last, since other instruments read these numbered tables too.
    R"(makegen(2, 10, 1024, 1)
       makegen(-3, 2, 8, 200, 300, 400, 500, 600, 700, 800, 900)
       makegen(-4, 2, 8, -60, -54, -60, -40, -50, -60, -45, -55)
       SCULPT(0, 0.5, 1000, 8, 0.5))",
};

TEST(Oscillators, RenderATypicalNoteFiftyTimesFasterThanRealTime)
{
    if (!timingsCount())
        GTEST_SKIP() << "timings are measured by hand, with VORNIC_TIMED set";
    Host host;
    // AM reads its sound from the input, so the input has to last as long as the note.
    host.setInput({noise(static_cast<int>(kSeconds * kRate))});
    host.parse(kTables);
    for (const char* note : kNotes) {
        // The best of three, since the machine may be busy.
        double best = INFINITY;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const Sound sound = host.play(note);
            const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
            best = std::min(best, time.count());
            // A silent note could be quick for the wrong reason, so it fails before its time is
            // judged.
            ASSERT_GT(rms(sound[0]), 1) << note;
        }
        // The limit is 4 / 50 = 0.08 s.
        EXPECT_LT(best, kSeconds / 50) << note;
    }
}

}  // namespace
}  // namespace vornic::test
