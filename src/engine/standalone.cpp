#include "engine/standalone.h"

#include "base/Option.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "engine/Engine.h"

#include <sys/time.h>

#include <csignal>
#include <cstring>

namespace vornic {

void rtreportstats(const AudioDevice& device)
{
    if (!Option::_checkPeaks)
        return;
    postMessage("\nPeak amplitudes of output:");
    for (int channel = 0; channel < Vornic::NCHANS; ++channel) {
        long frame = 0;
        const double peak = device.getPeak(channel, &frame);
        printMessage("  channel %d: %12.6f (%6.2f dBFS) at frame %ld (%g seconds)\n", channel, peak,
                     20 * std::log10(peak / kFullScale), frame, static_cast<double>(frame) / SR());
    }
}

void rtwritesamps(AudioDevice& device)
{
    const int frames = Vornic::sBufferFrameCount;
    if (Vornic::rtfileit != OutputState::kOpen)
        die("rtwritesamps", "No output file open (rtoutput failed).");
    else if (device.sendFrames(engine().out_buffer.pointers(), frames) != frames)
        die("rtwritesamps", "error: %s", device.getLastError());
    else
        return;
    throw VORNIC_FILE_ERROR;
}

void RTtimeit(float seconds, void (*handler)(int))
{
    constexpr long kMicroseconds = 1'000'000;
    const long ticks = saturate<long>(static_cast<double>(seconds) * kMicroseconds);
    const timeval interval{ticks / kMicroseconds, static_cast<suseconds_t>(ticks % kMicroseconds)};
    const itimerval timer{interval, interval};
    std::signal(SIGALRM, handler);
    setitimer(ITIMER_REAL, &timer, nullptr);
}

std::optional<SoundSample> sound_sample_buf_read(const char* path, double start, double duration)
{
    constexpr const char* kName = "sound_sample_buf_read";
    const std::optional<SoundFile> file = open_sound_file(kName, path);
    if (!file)
        return std::nullopt;
    if (file->samplingRate != SR())
        rterror(kName, "The input file sampling rate is %g, but the output rate is currently %g.",
                file->samplingRate, SR());
    if (!(start >= 0 && start <= file->duration())) {
        rterror(kName, "you are attempting to skip beyond the end of the file");
        return std::nullopt;
    }
    if (start + duration > file->duration()) {
        duration = file->duration() - start;
        rterror(kName,
                "The total duration you have requested to read soundfile %s is longer than "
                "the file\nresetting duration to %f\n",
                path, duration);
    }

    const auto framesIn = [&](double seconds) {
        return std::max<int64_t>(saturate<int64_t>(seconds * file->samplingRate + 0.5), 0);
    };
    SoundSample sound{std::vector<float>(framesIn(duration) * file->channels), file->channels};
    std::vector<uint8_t> scratch(SoundFile::kScratchSize);
    if (file->readFrames(file->positionOf(framesIn(start)), sound.samples, sound.channels,
                         scratch) != 0) {
        rterror(kName, "File read error: %s", std::strerror(errno));
        return std::nullopt;
    }
    return sound;
}

}  // namespace vornic
