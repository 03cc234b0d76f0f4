/*
 * Copies an excerpt of a sound file into a table of doubles. loadSound() checks the channel, turns
 * skip and duration into frame counts that stay within the file, and sizes a new table from them;
 * readSamples() then fills it block by block. The reader stops when the table is full, so the
 * table's size must match the stride and offset it is given.
 */
#include "functions/tables/soundLoader.h"

#include "base/messages.h"
#include "base/numeric.h"
#include "engine/Vornic.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>

namespace vornic {
namespace {

constexpr int kBlockSamples = 16384;

/// Fills the table with every `stride`th sample, from sample `offset` of frame `frame` on.
bool readSamples(const SoundFile& file, int64_t frame, int offset, int stride,
                 std::span<double> table)
{
    // Whole frames only, so `offset` finds the same channel in each block. With 6 channels a block
    // is 2730 frames, or 16380 samples.
    const int blockFrames = std::max(kBlockSamples / file.channels, 1);
    std::vector<float> block(blockFrames * file.channels);
    std::vector<uint8_t> scratch(SoundFile::kScratchSize);
    for (auto slot = table.begin(); slot != table.end(); frame += blockFrames) {
        if (file.readFrames(file.positionOf(frame), block, file.channels, scratch) != 0)
            return false;
        for (size_t i = offset; i < block.size() && slot != table.end(); i += stride)
            *slot++ = block[i];
    }
    return true;
}

}  // namespace

LoadResult loadSound(const SoundFile& file, const Excerpt& excerpt, std::vector<double>& table,
                     const char* caller, const char* fileName)
{
    // A mismatch only warns: the samples are not converted to the output rate.
    if (file.samplingRate != SR())
        vornic_warn(caller,
                    "The input file sampling rate is %g, but the output rate is currently %g.",
                    file.samplingRate, SR());
    const bool all = excerpt.channel == Excerpt::kAllChannels;
    if (!all && (excerpt.channel < 0 || excerpt.channel >= file.channels)) {
        die(caller, "You asked for channel %d of a %d-channel file. (\"%s\")", excerpt.channel,
            file.channels, fileName);
        return LoadResult::kRefused;
    }

    const auto framesOf = [&](double time) {
        // The cast drops the fraction, so 1.6 frames become 1, or 2 once `rounded` has added its
        // half.
        const double frames = time < 0 ? -time : time * file.samplingRate + excerpt.rounded * 0.5;
        return static_cast<int64_t>(confine(frames, 0, file.frames()));
    };
    const int64_t skipped = framesOf(excerpt.skip), left = file.frames() - skipped;
    if (left == 0) {
        die(caller, "Nothing is left of \"%s\" after the inskip.", fileName);
        return LoadResult::kRefused;
    }
    const int64_t frames =
        excerpt.duration == 0 ? left : std::min(framesOf(excerpt.duration), left);

    auto samples = newTable(frames * (all ? file.channels : 1));
    if (!samples)
        return LoadResult::kNoMemory;
    if (!readSamples(file, skipped, all ? 0 : excerpt.channel, all ? 1 : file.channels, *samples))
        return LoadResult::kReadError;
    // Replaced only after a complete read; on a failure the caller keeps its old table.
    table = std::move(*samples);
    return LoadResult::kLoaded;
}

}  // namespace vornic
