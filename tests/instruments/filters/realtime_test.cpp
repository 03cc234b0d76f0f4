// What every effect of the filter, dynamics and distortion families must do on the audio thread.
#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

/// A typical note of each, on a two-channel input, with the set-up it needs.
const char* const kNotes[] = {
    R"(BUTTER(0, 0, 1, 1, "lowpass", 4, 1, 0, 0.5, 0, maketable("line", 1000, 0, 200, 1, 5000)))",
    R"(BUTTER(0, 0, 1, 1, "bandpass", 30, 0, 1, 0.5, 0, 1000, -0.1))",
    "FILTSWEEP(0, 0, 1, 1, 0.1, 5, 1, 0, 0.5, 0, 2000, 100)",
    R"(EQ(0, 0, 1, 1, maketable("literal", "nonorm", "nointerp", 3, 0, 4, 2), 0, 0.5, 0, 1000, 1, 6))",
    "DCBLOCK(0, 0, 1, 1)",
    "ellset(1000, 2000, 0, 0.5, 60) ELL(0, 0, 1, 1, 0.1, 0)",
    "ellset(1000, 2000, 0, 0.5, 60) ELL(0, 0, 1, 1, 0.1)",
    "FILTERBANK(0, 0, 1, 1, 0.1, 0, 0.5, 8.09, 0.01, 1, 1000, 0.02, 1, 3000, 0.01, 0.5)",
    "FOLLOWER(0, 0, 1, 1, 1, 100, 0.5)",
    R"(FOLLOWBUTTER(0, 0, 1, 1, 1, 100, 0.5, "bandpass", 200, 4000, 4, 0.5, -0.2))",
    "FOLLOWGATE(0, 0, 1, 1, 1, 100, 0.5, 0.01, 0.1, 0.5, 0.05, 0)",
    "COMPLIMIT(0, 0, 1, 0, 0, 0.01, 0.1, -20, 4, 0.01, 0, 2)",
    "DISTORT(0, 0, 1, 1, 3, 4, 3000, 0, 0.5, 0, 2, 0.7)",
    "DECIMATE(0, 0, 1, 1, 1, 6, 5000)",
    R"(CONVOLVE1(0, 0, 1, 1, maketable("random", 4410, "even", -1, 1), 0, 0.1, 1, 0, 0.5, 0, 0.5))",
    R"(FLANGE(0, 0, 1, 1, 0.5, 0.005, 70, 0.5, 0.5, "IIR", 0, 0.5))",
    R"(FLANGE(0, 0, 1, 1, 0.1, 0.005, 70, 0.5, 0.5, "FIR", 1, 0.5))",
    R"(QFIR(0, 0, 1, 1, 101, 0, 0.5, 0, maketable("literal", "nonorm", 4, 1, 1, 0, 0)))",
    "MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, 2000, 2)",
    R"(MULTEQ(0, 0, 1, 1, 0, "lowshelf", 200, 1, 6, 0, "peaknotch", 2000, 2, -6, 0, 5, 5000, 1, 0, 0))",
    R"(SHAPE(0, 0, 1, 1, 0, 3, 0, 0, 0.5, maketable("wave", 1000, 1, 0.5, 0.3)))",
};

// The two channels differ in their last argument, so an effect that reads or mixes the wrong
// channel is not fed two identical signals. At 44100 frames a second, 88200 frames are two
// seconds.
Sound loudNoise()
{
    return {noise(88200, 20000, 1), noise(88200, 20000, 2)};
}

TEST(Effects, AllocateNothingInATick)
{
    // A note that allocates is named in the failure message, and the loop goes on to the rest of
    // the list.
    for (const char* note : kNotes)
        EXPECT_EQ(Host::tickAllocations(note, loudNoise(), 1.2), 0) << note;
}

TEST(Effects, PutNothingButFiniteNumbersOnTheBuses)
{
    for (const char* note : kNotes) {
        // A new host for each note keeps the input and output of one effect from reaching the
        // next.
        Host host({.printLevel = 0});
        host.setInput(loudNoise());
        const Sound out = host.play(note);
        EXPECT_TRUE(allFinite(out[0]) && allFinite(out[1])) << note;
        // Silence is finite too, so the check above would pass for an effect that played nothing.
        // The two levels are summed because a note may leave one side of the pair empty; sound on
        // either side is enough.
        EXPECT_GT(rms(out[0]) + rms(out[1]), 0) << note;
    }
}

}  // namespace
}  // namespace vornic::test
