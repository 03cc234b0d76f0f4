/*
 * Answers a score's questions about sound files in two families. One opens the file named in its
 * first argument for that call alone, then reads a header field or scans frames through
 * findpeakrmsdc. The other asks the currently selected input, and for peaks prefers the figure
 * stored in the header to a scan. Bad arguments go to refuse, and the code after such a call
 * relies on it not returning.
 */
#include "functions/info/fileInfo.h"

#include "base/numeric.h"
#include "engine/InputTable.h"
#include "functions/refuse.h"
#include "sfile/PeakComment.h"
#include "sfile/SoundFile.h"
#include "sfile/peakFinder.h"

#include <algorithm>
#include <functional>

namespace vornic {
namespace {

constexpr int kAllChannels = -1;

/// Opens the file that the first argument names. `result` is the usage line's name for the answer.
std::optional<SoundFile> openNamed(const char* name, const char* result, Args args, bool takesSpan)
{
    if (args.empty() || !args[0].string() || (args.size() > 1 && !takesSpan))
        refuse(name, formatted(R"(Usage:  %s = %s("filename"%s))", result, name,
                               takesSpan ? "[, start[, end[, chan]]]" : ""));
    return open_sound_file(name, args[0].string());
}

double headerFact(const char* name, const char* result, Args args, auto fact)
{
    const auto file = openNamed(name, result, args, false);
    // std::invoke takes a data member and a member function alike, so `fact` can be either.
    return file ? std::invoke(fact, *file) : -1;
}

/// Limited to one frame beyond either end of the file.
int64_t frameAt(const SoundFile& file, double seconds)
{
    // The half makes dropping the fraction round to the nearest frame: 0.5 s at 44100 Hz gives
    // 22050.5 and so frame 22050. A time well before the start comes out as -1, which
    // findpeakrmsdc refuses.
    const double frame = file.samplingRate * seconds + 0.5;
    return saturate<int64_t>(confine(frame, -1, static_cast<double>(file.frames())));
}

void checkChannel(const char* name, const SoundFile& file, int channel)
{
    // For a stereo file this lets -1 (all channels), 0 and 1 through.
    if (channel < kAllChannels || channel >= file.channels)
        refuse(name, formatted("You specified channel %d for a %d-channel file.", channel,
                               file.channels));
}

/// One statistic of the frames from `first` up to `end`.
double findpeakrmsdc(const char* name, const SoundFile& file, int64_t first, int64_t end,
                     int channel, auto statistic)
{
    // get_peak may pass one frame more than the file has.
    end = std::min(end, file.frames());
    if (first < 0 || first >= end)
        refuse(name, "The start and end times cover no part of the file.");
    if (file.dataFormat == kBigInt || file.dataFormat == kLittleInt)
        refuse(name, "Can't examine a file of 32-bit integers.");

    std::vector<ChannelStatistics> channels(file.channels);
    if (sfile_findpeak(file.descriptor.get(), -1, file.dataLocation, 0, file.dataFormat, first,
                       end - first, channels) != 0)
        throw VORNIC_SYSTEM_ERROR;
    if (channel != kAllChannels)
        return channels[channel].*statistic;
    // Channels are compared at single precision, so values that differ only beyond it tie and the
    // first channel wins; the answer is that channel's unrounded value. The comparison is signed:
    // offsets of -0.3 and 0.1 give 0.1.
    const auto single = [&](const ChannelStatistics& of) {
        return static_cast<float>(of.*statistic);
    };
    return std::ranges::max(channels, {}, single).*statistic;
}

double fileStatistic(const char* name, const char* result, Args args, auto statistic)
{
    const auto file = openNamed(name, result, args, true);
    if (!file)
        return -1;
    const double start = args.size() > 1 ? args[1].number() : 0;
    const double end = args.size() > 2 ? args[2].number() : 0;
    const int channel = args.size() > 3 ? saturate(args[3].number()) : kAllChannels;
    checkChannel(name, *file, channel);
    // An end of 0 or less means the end of the file, as does leaving it out.
    return findpeakrmsdc(name, *file, frameAt(*file, start),
                         end > 0 ? frameAt(*file, end) : file->frames(), channel, statistic);
}

Ref<InputFile> currentInput(const char* name)
{
    Ref<InputFile> input = inputTable().selected();
    if (!input)
        vornic_warn(name, "There are no currently opened input files!");
    return input;
}

/// Warns if the input is the live one.
bool isRecorded(const Ref<InputFile>& input, const char* name, const char* request)
{
    if (input && input->isLive())
        vornic_warn(name, "Requesting %s (not sound file)!", request);
    // A null input was already reported by currentInput, so it gets no second warning.
    return input && !input->isLive();
}

double get_peak(float start, float end, int channel)
{
    const auto input = currentInput("get_peak");
    if (!isRecorded(input, "get_peak", "peak of audio input device") || !input->file())
        return 0;
    const SoundFile& file = *input->file();
    checkChannel("get_peak", file, channel);
    // `last` is inclusive, while findpeakrmsdc takes an exclusive end, hence the `last + 1` in the
    // scan below.
    const int64_t first = frameAt(file, start),
                  last = end == 0 ? file.frames() : frameAt(file, end);

    PeakComment stored;
    if (sfile_get_header_comment(file.descriptor.get(), stored) != 0)
        return 0;
    if (first >= 0 && stored.hasStatistics() &&
        sfcomment_peakstats_current(stored, file.descriptor.get())) {
        const auto loudest = std::ranges::max_element(stored.peaks) - stored.peaks.begin();
        const auto chosen = channel == kAllChannels ? loudest : channel;
        // The stored peak is the whole file's, so it is also the span's if it lies within the
        // span. With a peak at frame 500, a span of 0 to 1000 uses it, and one of 600 to 1000
        // needs a scan.
        if (stored.locations[chosen] >= first && stored.locations[chosen] <= last)
            return stored.peaks[chosen];
    }
    return findpeakrmsdc("get_peak", file, first, last + 1, channel, &ChannelStatistics::peak);
}

}  // namespace

double filedur(Args args)
{
    return headerFact("filedur", "duration", args, &SoundFile::duration);
}

double filechans(Args args)
{
    return headerFact("filechans", "chans", args, &SoundFile::channels);
}

double filesr(Args args)
{
    return headerFact("filesr", "sr", args, &SoundFile::samplingRate);
}

double filepeak(Args args)
{
    return fileStatistic("filepeak", "peak", args, &ChannelStatistics::peak);
}

double filerms(Args args)
{
    return fileStatistic("filerms", "rms", args, &ChannelStatistics::rms);
}

double filedc(Args args)
{
    return fileStatistic("filedc", "rms", args, &ChannelStatistics::dcOffset);
}

double input_chans()
{
    const auto input = currentInput("input_chans");
    return isRecorded(input, "input_chans", "channels of audio input device,") ? input->channels()
                                                                               : 0;
}

double input_dur()
{
    const auto input = currentInput("DUR");
    return isRecorded(input, "input_dur", "duration of audio input device") ? input->duration() : 0;
}

double input_sr()
{
    const auto input = currentInput("SR");
    // A live input has a rate as well, so isRecorded is not asked here.
    return input ? input->rate() : 0;
}

double input_peak(float start, float end)
{
    return get_peak(start, end, kAllChannels);
}

double left_peak(float start, float end)
{
    return get_peak(start, end, 0);
}

double right_peak(float start, float end)
{
    // On a mono file checkChannel refuses channel 1.
    return get_peak(start, end, 1);
}

}  // namespace vornic
