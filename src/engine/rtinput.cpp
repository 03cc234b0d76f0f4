// The two ways into the input table: the score's and the host's.
#include "base/LiveString.h"
#include "base/Option.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "engine/Engine.h"

#include <cstring>

namespace vornic {
namespace {

constexpr const char* kName = "rtinput";
constexpr std::string_view kLiveName = "AUDIO", kBufferWord = "MMBUF";

/// The host does not say at what rate its buffers were recorded.
constexpr float kHostBufferRate = 44100;

[[noreturn]] void refuse(VornicStatus status, const std::string& reason)
{
    rterror(kName, "%s", reason.c_str());
    throw status;
}

void requireAudio()
{
    if (!rtsetparams_was_called())
        refuse(VORNIC_CONFIGURATION_ERROR, "You need to start the audio device before doing this.");
}

bool isChannelCount(int channels)
{
    if (channels >= 1 && channels <= kMaxInputChannels)
        return true;
    die("InputFile", "Illegal channel count: %d", channels);
    return false;
}

/// A failure from here on leaves no input selected, so that no note reads the wrong one.
[[noreturn]] void fail(VornicStatus status)
{
    inputTable().deselect();
    throw status;
}

void describe(const char* path, const SoundFile& file, bool load)
{
    vornic_advise(nullptr, "Input file set for reading:");
    vornic_advise(nullptr, "      name:  %s", path);
    vornic_advise(nullptr, "      type:  %s", sfl_header_type_name(file.headerType));
    vornic_advise(nullptr, "    format:  %s", sfl_data_format_name(file.dataFormat));
    vornic_advise(nullptr, "     srate:  %g", file.samplingRate);
    vornic_advise(nullptr, "     chans:  %d", file.channels);
    vornic_advise(nullptr, "  duration:  %g", file.duration());
    if (load)
        vornic_advise(nullptr, "Loading file into memory");
    if (file.samplingRate != SR())
        vornic_warn(kName,
                    "The input file sampling rate is %g, but the output rate is currently %g.",
                    file.samplingRate, SR());
}

Ref<InputFile> openFile(const char* path, const char* mode)
{
    requireAudio();
    std::optional<SoundFile> file = open_sound_file(kName, path);
    if (!file)
        fail(VORNIC_FILE_ERROR);
    const bool load = mode && strcasestr(mode, "mem");
    describe(path, *file, load);
    if (!isChannelCount(file->channels))
        fail(VORNIC_PARAM_ERROR);
    return makeRef<InputFile>(path, std::move(*file), load);
}

Ref<InputFile> openLiveInput(int channels)
{
    vornic_debug(kName, "audio_in is set to true -- expecting live input from an audio device");
    requireAudio();
    if (!isChannelCount(channels))
        fail(VORNIC_PARAM_ERROR);
    if (!engine().devices.exist() && !Option::_play) {
        if (!engine().devices.open(true, false))
            throw VORNIC_AUDIO_ERROR;
        Option::_record = true;
        vornic_advise("Input audio set", "%g sampling rate, %d channels\n", SR(), Vornic::NCHANS);
    } else if (!Option::_record) {
        refuse(VORNIC_CONFIGURATION_ERROR,
               "Audio already configured for playback only via rtsetparams()\n\t\t"
               "Add set_option(\"record=true\") at top of score");
    }
    return makeRef<InputFile>(std::string(kLiveName), channels, SR());
}

}  // namespace

double rtinput(float p[], int n, double pp[])
{
    const char* const first = numberToString(pp[0]);
    const char* const second = numberToString(pp[1]);
    if (!first)
        refuse(VORNIC_PARAM_ERROR, "NULL filename!");
    const bool isLive = first == kLiveName, isBuffer = first == kBufferWord;
    if (isBuffer && !second)
        refuse(VORNIC_PARAM_ERROR, "NULL buffer name!");

    Ref<InputFile> input = inputTable().findInput(isBuffer ? second : first);
    const bool known = static_cast<bool>(input);
    if (!known && isBuffer) {
        rterror(kName, "No audio buffer is loaded which matches the name '%s'", second);
        fail(VORNIC_PARAM_ERROR);
    }
    if (!known)
        input = isLive ? openLiveInput(n > 2 ? saturate(p[2]) : Vornic::NCHANS)
                       : openFile(first, second);

    const int index = inputTable().select(input);
    if (index == InputTable::kNone)
        refuse(VORNIC_RESOURCE_ERROR,
               formatted("You have exceeded the maximum number of input files (%d)!",
                         InputTable::kEntries));
    if (known)
        vornic_debug(kName, "found loaded file or buffer, last_input_index = %d", index);
    Vornic::rtrecord = isLive;
    return index;
}

int setInputBuffer(const char* name, SampleBlock block, int modTime, float gain)
{
    constexpr const char* kSetter = "setInputBuffer";
    vornic_debug(kSetter, "name '%s', buffer %p, frames %lld, chans %d modtime %d",
                 name ? name : "", static_cast<const void*>(block.samples), block.frames,
                 block.channels, modTime);
    if (!name || !block.samples) {
        vornic_debug(kSetter, "Buffer was NULL");
        inputTable().deselect();
        return -1;
    }
    if (!rtsetparams_was_called())
        return die(kSetter, "You need to start the audio device before doing this.");
    if (block.frames < 0)
        return die(kSetter, "Illegal frame count: %lld", block.frames);
    if (!isChannelCount(block.channels))
        return -1;

    Ref<InputFile> input = inputTable().findInput(name);
    if (name == kLiveName || (input && !input->isHostBuffer()))
        return die(kSetter, "'%s' names an input that is not a buffer", name);
    if (input)
        input->reinit(block, modTime);
    else
        input = makeRef<InputFile>(name, block, kHostBufferRate, gain, modTime);

    const int index = inputTable().select(input);
    if (index == InputTable::kNone)
        return die(kSetter, "You have exceeded the maximum number of input files and buffers (%d)!",
                   InputTable::kEntries);
    return index;
}

}  // namespace vornic
