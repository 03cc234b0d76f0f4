#pragma once

#include "support/measure.h"

#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace vornic::test {

/// One signal per channel, at the engine's scale: full scale is 32768.
using Sound = std::vector<Signal>;

struct Settings {
    float rate = kRate;
    int channels = 2;
    int frames = 256;
    bool record = false;
    int buses = 0;
    /// Off, a note at time 0 starts at frame 0. On, it starts one buffer after the present.
    bool interactive = false;
    int printLevel = 4;
};

/// Drives the engine as a host application does: a score and input go in, unclipped samples and
/// messages come out. Only one may exist at a time.
class Host {
public:
    explicit Host(Settings settings = {});
    ~Host();

    /// Returns the status of the parse.
    int parse(std::string_view score);

    /// Parses a score, which must succeed, and renders it. The clock runs on from one score to the
    /// next: outside interactive mode, notes whose time has passed start at once.
    Sound play(std::string_view score, double seconds = kUntilDone);

    /// Ticks for a time, rounded up to whole buffers; by default until the last note has ended.
    Sound render(double seconds = kUntilDone);

    /// One tick, whose samples are appended to `sound` if there is one. False once play has ended.
    bool tick(Sound* sound = nullptr);

    /// Lends the engine a named buffer, which later notes read as their input. The samples
    /// pass through a gain and back, so they arrive within a float's rounding.
    void setInput(const Sound& sound, const char* name = "input");

    /// What the following ticks hand over as live input, and silence after it. Needs `record`.
    void setLiveInput(Sound sound);

    /// Changes the rate, channels, frames and recording in mid-play. Returns the status.
    int resetAudio(Settings settings);

    /// Everything printed since the last call.
    std::string messages();

    /// The value of a Zizo expression, to full precision; NaN if the parse fails.
    double eval(std::string_view expression);

    /// The elements of a list, or all the values of a table or field.
    std::vector<double> values(std::string_view expression);

    /// Checks that a parse fails, and returns what it printed.
    std::string refusal(std::string_view score);

    /// Plays a score in interactive mode, and counts the allocations made inside its ticks.
    static long tickAllocations(std::string_view score, const Sound& input = {},
                                double seconds = 1);

    int bangs = 0;
    std::vector<std::vector<float>> valueLists;
    std::vector<long long> finishedFrames;

private:
    static constexpr double kUntilDone = -1;

    Settings _settings;
    std::string _messages;
    std::list<Signal> _lent;
    Sound _live;
    size_t _liveFrame = 0;
    Signal _in, _out;
};

}  // namespace vornic::test
