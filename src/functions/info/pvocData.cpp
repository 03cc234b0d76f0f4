/*
 * Keeps one phase-vocoder analysis open and hands out its amplitudes, by frame or by bin. pvinput
 * has to come first: it checks the file and stores it in `analysis`, which the other functions
 * read. Errors go through rtOptionalThrow, which may return, hence the plain returns after it.
 * Samples arrive through a FrameReader that each query creates for itself.
 */
#include "functions/info/pvocData.h"

#include "base/messages.h"
#include "base/numeric.h"
#include "sfile/SoundFile.h"

namespace vornic {
namespace {

constexpr int kChannelsPerBin = 2;

std::optional<SoundFile> analysis;

// The optional is not tested here, so callers first make sure that an analysis is open.
int binCount()
{
    return analysis->channels / kChannelsPerBin;
}

/// Reads whole frames of the analysis; past its end they are 0.
class FrameReader {
public:
    // Replaces what an earlier read left; `amplitude` then counts frames from `first`, not from
    // the start of the file.
    bool read(const char* caller, int64_t first, int64_t count)
    {
        _samples.resize(count * analysis->channels);
        if (analysis->readFrames(analysis->positionOf(first), _samples, analysis->channels,
                                 _scratch) == 0)
            return true;
        rterror(caller, "Failed to seek in data file");
        rtOptionalThrow(VORNIC_FILE_ERROR);
        return false;
    }

    float amplitude(int64_t frame, int bin) const
    {
        // Samples are interleaved, amplitude before frequency within a bin. With 4 channels, frame
        // 1 and bin 1 give index 6.
        return _samples[frame * analysis->channels + bin * kChannelsPerBin];
    }

private:
    std::vector<float> _samples;
    std::vector<uint8_t> _scratch = std::vector<uint8_t>(SoundFile::kScratchSize);
};

bool haveAnalysis(const char* caller)
{
    if (!analysis) {
        rterror(caller, "You haven't opened a PVOC data file yet");
        rtOptionalThrow(VORNIC_CONFIGURATION_ERROR);
    }
    return analysis.has_value();
}

/// The first argument as a frame or bin number below `count`.
std::optional<double> indexArgument(const char* caller, const char* what, Args args, int64_t count,
                                    const char* usage)
{
    double index = args.empty() ? 0 : args[0].number();
    // Too high an index is lowered to the last one. An empty analysis makes that -1, so the test
    // below turns every index away, as it does NaN.
    if (const auto last = static_cast<double>(count - 1); index > last) {
        vornic_warn(caller, "Limiting %s number to %f", what, last);
        index = last;
    }
    if (index >= 0)
        return index;
    die(caller, "%s", usage);
    rtOptionalThrow(VORNIC_PARAM_ERROR);
    return std::nullopt;
}

}  // namespace

double pvinput(Args args)
{
    // The old analysis goes first, so after a failed call none is open.
    analysis.reset();
    const char* path = args.empty() ? nullptr : args[0].string();
    if (!path) {
        die("pvinput", R"(Usage: pvinput("pvoc_data_filename"))");
        rtOptionalThrow(VORNIC_PARAM_ERROR);
        return -1;
    }
    auto file = open_sound_file("pvinput", path);
    if (!file)
        return -1;
    if (file->channels % kChannelsPerBin) {
        rterror("pvinput", "Data must be stored in a non-zero, even number of channels");
        return rtOptionalThrow(VORNIC_PARAM_ERROR);
    }
    if (!isFloatFormat(file->dataFormat)) {
        rterror("pvinput", "Frame data must be in floating point format");
        return rtOptionalThrow(VORNIC_PARAM_ERROR);
    }
    vornic_advise("pvinput",
                  "format: %d, data offset: %d, total channels: %d, total frames: %ld, "
                  "frame rate: %f",
                  file->dataFormat, file->dataLocation, file->channels,
                  static_cast<long>(file->frames()), file->samplingRate);
    return static_cast<double>(analysis.emplace(std::move(*file)).frames());
}

double pvgetbincount(Args)
{
    return analysis ? binCount() : rtOptionalThrow(VORNIC_CONFIGURATION_ERROR);
}

double pvgetframerate(Args)
{
    return analysis ? analysis->samplingRate : rtOptionalThrow(VORNIC_CONFIGURATION_ERROR);
}

Handle pvgetframe(Args args)
{
    if (!haveAnalysis("pvgetframe"))
        return nullptr;
    const auto frame =
        indexArgument("pvgetframe", "frame", args, analysis->frames(),
                      "Usage: pvgetframe(frame_number).  Must be between 0.0 and framecount-1");
    FrameReader frames;
    // The blend needs two frames. At the last frame the second lies past the end and reads as 0,
    // but the index limit leaves a fraction of 0 there, so it has no weight.
    if (!frame || !frames.read("pvgetframe", saturate<int64_t>(*frame), 2))
        return nullptr;

    const double fraction = *frame - std::trunc(*frame);
    Array amplitudes(binCount());
    for (int bin = 0; bin < binCount(); ++bin) {
        const double first = frames.amplitude(0, bin);
        // Linear blend: frame 2.25 with amplitudes 0.4 and 0.8 gives 0.4 + 0.25 * 0.4 = 0.5.
        amplitudes[bin] = first + fraction * (frames.amplitude(1, bin) - first);
    }
    return createArrayHandle(&amplitudes);
}

Handle pvgetbin(Args args)
{
    if (!haveAnalysis("pvgetbin"))
        return nullptr;
    const auto bin =
        indexArgument("pvgetbin", "bin", args, binCount(),
                      "Usage: pvgetbin(bin_number).  Must be between 0 and bin_count-1");
    if (!bin)
        return nullptr;

    // As many whole frames as the scratch buffer holds, so a long analysis is not loaded at once.
    const int64_t block = SoundFile::kScratchSize / analysis->bytesPerFrame();
    FrameReader frames;
    Array amplitudes;
    for (int64_t first = 0; first < analysis->frames(); first += block) {
        // The last block is cut to what is left, or zeros from past the end would join the result:
        // 250 frames in blocks of 100 are read as 100, 100 and 50.
        const int64_t count = std::min(block, analysis->frames() - first);
        if (!frames.read("pvgetbin", first, count))
            return nullptr;
        for (int64_t frame = 0; frame < count; ++frame)
            amplitudes.push_back(frames.amplitude(frame, saturate(*bin)));
    }
    return createArrayHandle(&amplitudes);
}

}  // namespace vornic
