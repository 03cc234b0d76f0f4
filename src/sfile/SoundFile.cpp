#include "sfile/SoundFile.h"

#include "sfile/SampleCodec.h"
#include "sfile/diagnostics.h"
#include "sfile/fileAccess.h"
#include "sfile/sampleFile.h"
#include "sfile/support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace vornic {

static_assert(SoundFile::kScratchSize >= FileHeader::kMaxChannels * sizeof(float));

namespace {

/// Converts whole frames that are `width` samples wide into frames of `newWidth`.
void decodeFrames(int format, std::span<const uint8_t> bytes, int width, std::span<float> frames,
                  int newWidth)
{
    if (width == newWidth) {
        decodeSamples(format, bytes, frames);
        return;
    }
    withSampleCodec(format, [&](auto codec) {
        const uint8_t* frame = bytes.data();
        for (size_t i = 0; i < frames.size(); i += newWidth, frame += width * codec.kBytes)
            for (int channel = 0; channel < newWidth; ++channel)
                frames[i + channel] =
                    channel < width ? codec.decode(frame + channel * codec.kBytes) : 0;
    });
}

}  // namespace

int SoundFile::readFrames(int64_t position, std::span<float> destination, int destinationChannels,
                          std::span<uint8_t> scratch) const
{
    const int64_t frameBytes = bytesPerFrame();
    if (destinationChannels < 1 || frameBytes < 1 || std::ssize(scratch) < frameBytes ||
        position < 0) {
        errno = EINVAL;
        complainWithErrno("readFrames (read)");
        return VORNIC_FILE_ERROR;
    }
    int64_t left = std::min(std::ssize(destination) / destinationChannels,
                            (dataEnd() - position) / frameBytes);
    while (left > 0) {
        const auto wanted =
            scratch.first(std::min(left, std::ssize(scratch) / frameBytes) * frameBytes);
        const int64_t count = readBytes(descriptor.get(), position, wanted);
        if (count < 0) {
            complainWithErrno("readFrames (read)");
            return VORNIC_FILE_ERROR;
        }
        const int64_t read = count / frameBytes;
        decodeFrames(dataFormat, wanted, channels, destination.first(read * destinationChannels),
                     destinationChannels);
        destination = destination.subspan(read * destinationChannels);
        position += count;
        left = count < std::ssize(wanted) ? 0 : left - read;  // the file may have shrunk
    }
    std::ranges::fill(destination, 0.0f);
    return VORNIC_SUCCESS;
}

std::optional<SoundFile> open_sound_file(const char* caller, const char* path)
{
    if (!path)
        path = "";
    struct stat status;
    if (::stat(path, &status) != 0) {
        rterror(caller, "\"%s\": %s", path, errnoText().c_str());
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        rterror(caller, "\"%s\" is not a regular file or a link.\n", path);
        return std::nullopt;
    }
    FileHeader header;
    Descriptor file(sfile_open_read(path, &header), sfl_file_close);
    if (!file)
        rterror(caller, "Can't read header from \"%s\" (%s)\n", path, errnoText().c_str());
    else if (header.type == kRawHeader)
        rterror(caller, "\"%s\" is probably not a sound file\n", path);
    else if (header.format <= kNoSound)
        rterror(caller, "\"%s\" has invalid sound data format\n", path);
    else if (!isPlayableFormat(header.format))
        rterror(caller,
                "Can't open \"%s\": can read only 16-bit integer, 24-bit integer and 32-bit float "
                "files.",
                path);
    else
        return SoundFile{std::move(file),
                         header.type,
                         header.format,
                         static_cast<int>(header.dataLocation),
                         static_cast<double>(header.rate),
                         header.channels,
                         header.samples};
    return std::nullopt;
}

}  // namespace vornic
