#include "functions/tempo.h"

#include "base/messages.h"

#include <cmath>
#include <vector>

namespace vornic {
namespace {

/// A stretch of the map over which the tempo changes at a constant rate in time.
struct Segment {
    float beat = 0, time = 0;  // where it starts
    float tempo = 1;           // beats per second, there
    float accel = 0;

    float secondsFor(float beats) const
    {
        if (accel == 0)
            return beats / tempo;
        return (std::sqrt(tempo * tempo + 2 * accel * beats) - tempo) / accel;
    }

    float beatsIn(float seconds) const
    {
        if (accel == 0)
            return seconds * tempo;
        const float reached = seconds * accel + tempo;
        return (reached * reached - tempo * tempo) / (2 * accel);
    }
};

struct {
    float basis = 60;
    std::vector<Segment> segments;  // empty without a map; the last has no end
} tempoMap;

/// The segment that holds a beat or a time. A boundary belongs to the segment that it ends.
const Segment& segmentAt(float Segment::*start, float position)
{
    const auto& segments = tempoMap.segments;
    size_t i = 0;
    while (position > 0 && i + 1 < segments.size() && position > segments[i + 1].*start)
        ++i;
    return segments[i];
}

}  // namespace

double m_tbase(float basis)
{
    tempoMap.basis = basis;
    return 0;
}

double m_tempo(Singles pairs)
{
    constexpr size_t kMaxPairs = 10;
    auto& segments = tempoMap.segments;
    segments.clear();
    if (pairs.empty()) {
        vornic_advise("tempo", "Tempo changes cleared out");
        return -1;
    }

    segments.push_back({.tempo = pairs.size() > 1 ? pairs[1] / tempoMap.basis : 1});
    for (size_t i = 0; i + 1 < std::min(pairs.size(), 2 * kMaxPairs); i += 2) {
        Segment& last = segments.back();
        Segment next{.beat = pairs[i], .time = last.time, .tempo = pairs[i + 1] / tempoMap.basis};
        if (const float span = next.beat - last.beat; span != 0) {
            last.accel = (next.tempo * next.tempo - last.tempo * last.tempo) / (2 * span);
            next.time += last.secondsFor(span);
        }
        segments.push_back(next);
    }
    return 0;
}

float time_beat(float beats)
{
    beats = std::max(beats, 0.f);
    if (tempoMap.segments.empty())
        return beats;
    const Segment& segment = segmentAt(&Segment::beat, beats);
    return segment.time + segment.secondsFor(beats - segment.beat);
}

float beat_time(float seconds)
{
    if (tempoMap.segments.empty())
        return seconds;
    const Segment& segment = segmentAt(&Segment::time, seconds);
    return segment.beat + segment.beatsIn(seconds - segment.time);
}

}  // namespace vornic
