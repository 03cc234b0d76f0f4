// An engine that is brought up and down again and again, or that plays for an hour, keeps its
// memory and descriptors to itself.
#include "support/Host.h"
#include "support/TempDir.h"

#include <vornic/vornic.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vornic::test {
namespace {

int openDescriptors()
{
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return int(std::distance(begin(fds), end(fds)));
}

/// The resident size of this process, in bytes.
long residentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A file written and read, a table, a field and notes, in every round. Leaks of memory are the
// leak checker's to find, under the address sanitizer.
TEST(Endurance, InitPlayAndDestroyLeaveNoDescriptorOpen)
{
    TempDir folder;
    const int before = openDescriptors();
    for (int round = 0; round < 20; ++round) {
        Host host;
        host.play(R"(
            set_option("clobber_on")
            rtoutput("endurance.wav")
            env = maketable("line", 100, 0,0, 1,1, 2,0)
            WAVETABLE(0, 0.05, 10000 * env, 440, makeLFO("sine", 3, 0, 1))
        )");
        host.play(R"(
            rtinput("endurance.wav")
            MIX(0, 0, 0.05, 1, 0, 1)
        )");
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Notes that come and go for an hour of interactive play, a score every second.
TEST(Endurance, AnHourOfNotesLeavesTheResidentSizeFlat)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers hold on to freed memory; their leak checker stands in";
#endif
    Host host({.interactive = true, .printLevel = 0});
    const int ticksPerSecond = int(kRate / 256);
    long afterTenMinutes = 0;
    for (int second = 0; second < 3600; ++second) {
        ASSERT_EQ(host.parse(R"(
            env = maketable("line", 100, 0,0, 1,1, 2,0)
            for (i = 0; i < 8; i += 1)
                WAVETABLE(i * 0.1, 0.3, 1000 * env, 200 + 50 * i, i / 8)
        )"),
                  0);
        for (int tick = 0; tick < ticksPerSecond; ++tick)
            host.tick();
        if (second == 600)
            afterTenMinutes = residentBytes();
    }
    EXPECT_LT(residentBytes() - afterTenMinutes, 1 << 20);
}

}  // namespace
}  // namespace vornic::test
