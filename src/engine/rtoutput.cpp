#include "engine/rtoutput.h"

#include "base/LiveString.h"
#include "base/Option.h"
#include "base/messages.h"
#include "engine/Engine.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>

namespace vornic {
namespace {

constexpr const char* kName = "rtoutput";

struct Word {
    const char* text;
    int value;
};

constexpr Word kExtensions[] = {{"au", kNextHeader},   {"snd", kNextHeader},  {"aif", kAiffHeader},
                                {"aiff", kAiffHeader}, {"aifc", kAifcHeader}, {"wav", kRiffHeader},
                                {"sf", kIrcamHeader},  {"raw", kRawHeader}};
constexpr Word kHeaderWords[] = {
    {"next", kNextHeader}, {"sun", kNextHeader},    {"aiff", kAiffHeader}, {"aifc", kAifcHeader},
    {"wav", kRiffHeader},  {"ircam", kIrcamHeader}, {"raw", kRawHeader}};
constexpr Word kFormatWords[] = {{"short", kBigShort},
                                 {"16", kBigShort},
                                 {"24", kBigInt24},
                                 {"float", kBigFloat},
                                 {"normfloat", kBigFloat}};
/// Accepted and ignored: the header type decides the byte order.
constexpr Word kByteOrderWords[] = {{"big", 0}, {"little", 1}};

std::optional<int> lookUp(std::span<const Word> words, const char* text)
{
    for (const Word& word : words)
        if (strcasecmp(word.text, text) == 0)
            return word.value;
    return std::nullopt;
}

bool applyWord(OutputFileSettings& file, const char* word)
{
    if (!word) {
        rterror(kName, "all arguments must be strings");
        return false;
    }
    if (const auto headerType = lookUp(kHeaderWords, word)) {
        file.headerType = *headerType;
    } else if (const auto dataFormat = lookUp(kFormatWords, word)) {
        file.dataFormat = *dataFormat;
        file.normalizeFloats |= strcasecmp(word, "normfloat") == 0;
    } else if (!lookUp(kByteOrderWords, word)) {
        rterror(kName, "unrecognized argument \"%s\"", word);
        return false;
    }
    return true;
}

/// WAVE is little-endian, and plain AIFF has no floats.
void reconcile(OutputFileSettings& file)
{
    if (file.headerType == kRiffHeader)
        file.dataFormat = file.dataFormat == kBigShort   ? kLittleShort
                          : file.dataFormat == kBigFloat ? kLittleFloat
                                                         : kLittleInt24;
    if (file.headerType == kAiffHeader && isFloatFormat(file.dataFormat))
        file.headerType = kAifcHeader;
}

std::optional<OutputFileSettings> parse_rtoutput_args(int n, const double pp[])
{
    const char* const path = numberToString(pp[0]);
    if (!path || !*path) {
        rterror(kName, n == 0 ? "you didn't specify a file name!" : "NULL or empty file name!");
        return std::nullopt;
    }
    OutputFileSettings file{.path = path,
                            .checkPeaks = Option::_checkPeaks,
                            .channels = Vornic::NCHANS,
                            .samplingRate = Vornic::sSamplingRate,
                            .bufferFrames = Vornic::sBufferFrameCount};
    // A dot in a folder's name starts no extension.
    if (const char* dot = std::strrchr(path, '.'); dot && !std::strchr(dot, '/')) {
        const auto headerType = lookUp(kExtensions, dot + 1);
        if (!headerType) {
            die(kName, "Unrecognized sound file extension: \".%s\"", dot + 1);
            return std::nullopt;
        }
        file.headerType = *headerType;
    }
    for (int i = 1; i < n; ++i)
        if (!applyWord(file, numberToString(pp[i])))
            return std::nullopt;
    reconcile(file);
    return file;
}

bool mayWrite(const char* path)
{
    struct stat status {};
    if (stat(path, &status) != 0) {
        if (errno == ENOENT)
            return true;
        rterror(kName, "Error accessing file \"%s\": %s", path, std::strerror(errno));
    } else if (!Option::_clobber) {
        rterror(kName, "\n%s",
                "Specified output file already exists! \n\n"
                "Turn on \"clobber mode\" in your score to overwrite it.\n"
                "(Put \"set_option(\"clobber_on\")\" before call to rtoutput).\n");
    } else if (!S_ISREG(status.st_mode)) {
        rterror(kName, "\"%s\" isn't a regular file; won't clobber it", path);
    } else {
        return true;
    }
    return false;
}

VornicStatus openOutput(int n, const double pp[])
{
    if (Vornic::rtfileit == OutputState::kOpen) {
        rterror(kName, "A soundfile is already open for writing...");
        return VORNIC_FILE_ERROR;
    }
    Vornic::rtfileit = OutputState::kFailed;  // which refuses notes until a file does open
    if (!rtsetparams_was_called()) {
        die(kName, "You must call rtsetparams before rtoutput.");
        return VORNIC_CONFIGURATION_ERROR;
    }
    const std::optional<OutputFileSettings> file = parse_rtoutput_args(n, pp);
    if (!file)
        return VORNIC_PARAM_ERROR;
    if (!mayWrite(file->path.c_str()))
        return VORNIC_FILE_ERROR;
    if (!engine().devices.addFile(*file))
        return VORNIC_AUDIO_ERROR;
    Vornic::rtfileit = OutputState::kOpen;
    return VORNIC_SUCCESS;
}

}  // namespace

double rtoutput(float[], int n, double pp[])
{
    const VornicStatus status = openOutput(n, pp);
    return status == VORNIC_SUCCESS ? 1 : rtOptionalThrow(status);
}

}  // namespace vornic
