// Services for a program that has the engine built in and drives the devices itself. A host that
// loads the library needs none of them.
#pragma once

#include <optional>
#include <vector>

namespace vornic {

class AudioDevice;

/// Prints the peak of each output channel, if the option check_peaks is on.
void rtreportstats(const AudioDevice& device);

/// Writes the output buses to a file device. Throws a status on failure.
void rtwritesamps(AudioDevice& device);

/// Has `handler` called at this interval, from SIGALRM.
void RTtimeit(float seconds, void (*handler)(int));

struct SoundSample {
    std::vector<float> samples;  ///< interleaved
    int channels = 0;
};

/// Reads a stretch of a sound file, given in seconds. Nothing after an error.
std::optional<SoundSample> sound_sample_buf_read(const char* path, double start, double duration);

}  // namespace vornic
