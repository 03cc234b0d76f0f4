// What the sound-file tests share: a signal, the outside judges, and headers made by hand.
#pragma once

#include "sfile/FileHeader.h"
#include "sfile/SampleCodec.h"
#include "sfile/diagnostics.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <sndfile.h>

#include <algorithm>

namespace vornic::test {

/// An odd count, so that chunks need their pad bytes.
inline constexpr int kFrames = 301;

/// Whole numbers over the range of 16 bits, no two neighbours alike.
inline std::vector<float> pattern(int channels)
{
    std::vector<float> samples(kFrames * channels);
    for (int i = 0; float& sample : samples)
        sample = static_cast<float>(i++ * 7919 % 65536 - 32768);
    return samples;
}

inline std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline FileHeader headerOf(const std::string& path)
{
    return parseFileHeader(bytesOf(readFile(path)));
}

/// A sound as libsndfile reads it, in the engine's scale; stored floats are left as they are.
struct Judged {
    explicit Judged(const std::string& path)
    {
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) {
            ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
            return;
        }
        samples.resize(info.frames * info.channels);
        sf_read_float(file, samples.data(), std::ssize(samples));
        const char* text = sf_get_string(file, SF_STR_TITLE);
        title = text ? text : "";
        sf_close(file);
        const int encoding = info.format & SF_FORMAT_SUBMASK;
        if (encoding != SF_FORMAT_FLOAT && encoding != SF_FORMAT_DOUBLE)
            for (float& sample : samples)
                sample *= 32768;
    }

    SF_INFO info{};
    std::vector<float> samples;
    std::string title;
};

/// Has libsndfile write pattern() at 22050 Hz. A title goes into a chunk behind the samples.
inline void writeWithSndfile(const std::string& path, int format, int channels,
                             const char* title = nullptr)
{
    SF_INFO info{0, 22050, channels, format, 0, 0};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(file) << sf_strerror(nullptr);
    const std::vector<float> floats = pattern(channels);
    const std::vector<short> samples(floats.begin(), floats.end());
    sf_write_short(file, samples.data(), std::ssize(samples));
    if (title)
        sf_set_string(file, SF_STR_TITLE, title);
    sf_close(file);
}

inline bool sox(const std::string& arguments)
{
    return std::system(("sox -V1 -D " + arguments).c_str()) == 0;
}

/// All samples of a file in any format that we convert.
inline std::vector<float> samplesOf(const std::string& path)
{
    const std::string bytes = readFile(path);
    const FileHeader header = parseFileHeader(bytesOf(bytes));
    std::vector<float> samples(header.samples);
    if (header)
        decodeSamples(header.format, bytesOf(bytes).subspan(header.dataLocation), samples);
    return samples;
}

inline std::string be16(int value)
{
    return storedNumber(static_cast<uint16_t>(value), kBigEndian);
}
inline std::string be32(int64_t value)
{
    return storedNumber(static_cast<uint32_t>(value), kBigEndian);
}
inline std::string le16(int value)
{
    return storedNumber(static_cast<uint16_t>(value), kLittleEndian);
}
inline std::string le32(int64_t value)
{
    return storedNumber(static_cast<uint32_t>(value), kLittleEndian);
}
inline std::string u8(int value)
{
    return {static_cast<char>(value)};
}
inline std::string zeros(size_t count)
{
    return std::string(count, '\0');
}

inline std::string bigChunk(const std::string& id, const std::string& body)
{
    return id + be32(std::ssize(body)) + body + zeros(body.size() & 1);
}
inline std::string littleChunk(const std::string& id, const std::string& body)
{
    return id + le32(std::ssize(body)) + body + zeros(body.size() & 1);
}

/// Of 16-bit samples at 8000 Hz.
inline std::string waveFormatChunk(int channels)
{
    return littleChunk("fmt ", le16(1) + le16(channels) + le32(8000) + le32(16000 * channels) +
                                   le16(2 * channels) + le16(16));
}
inline std::string aiffCommonChunk(int channels, int frames, const std::string& compression = "")
{
    return bigChunk("COMM", be16(channels) + be32(frames) + be16(16) + be16(0x400B) + be16(0xFA00) +
                                zeros(6) + compression);
}

/// Runs in a folder of its own, and collects the layer's errors and notices.
class SoundFileTest : public testing::Test {
protected:
    SoundFileTest()
    {
        sfl_error_set_handler(
            [](int code, const char* text) { reports += formatted("%d: %s", code, text); });
        sfl_print_set_handler([](const char* text) { reports += text; });
    }

    static std::string takeReports() { return std::exchange(reports, {}); }

private:
    static inline std::string reports;
    TempDir _folder;
};

}  // namespace vornic::test
