// libsndfile and sox judge the formats, in both directions.
#include "sfile/PeakComment.h"
#include "sfile/SoundFile.h"
#include "sfile/fileAccess.h"
#include "sfile/headerWriter.h"
#include "sfile/soundFiles.h"
#include "sfile/support.h"

namespace vornic::test {
namespace {

using Interchange = SoundFileTest;

// Whatever libsndfile writes is parsed and decoded by our code, and the result must equal what
// libsndfile reads back from the same file.
TEST_F(Interchange, ReadsWhatLibsndfileWrites)
{
    const std::pair<int, HeaderType> containers[] = {
        {SF_FORMAT_WAV, kRiffHeader},  {SF_FORMAT_AIFF, kAiffHeader},
        {SF_FORMAT_AU, kNextHeader},   {SF_FORMAT_IRCAM, kIrcamHeader},
        {SF_FORMAT_NIST, kNistHeader}, {SF_FORMAT_VOC, kVocHeader},
        {SF_FORMAT_AVR, kAvrHeader},   {SF_FORMAT_PAF, kParisHeader},
        {SF_FORMAT_PVF, kPvfHeader}};
    // Of the 9 * 9 * 3 = 243 combinations tried, many are skipped. Without this count, a change
    // that skipped them all would pass unnoticed.
    int compared = 0;
    for (const auto& [container, type] : containers) {
        for (int encoding : {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24,
                             SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE, SF_FORMAT_ULAW,
                             SF_FORMAT_ALAW}) {
            for (int order : {SF_ENDIAN_FILE, SF_ENDIAN_BIG, SF_ENDIAN_LITTLE}) {
                const SF_INFO info{0, 22050, 2, container | encoding | order, 0, 0};
                const bool wide = encoding == SF_FORMAT_PCM_24 || encoding == SF_FORMAT_PCM_32;
                // Lists what libsndfile may write but our reader is not expected to handle. All
                // else that sf_format_check accepts has to be read correctly.
                const bool unknownToUs =
                    (type == kNextHeader && order == SF_ENDIAN_LITTLE) ||
                    (type == kParisHeader && wide) ||
                    (type == kAiffHeader &&
                     (encoding == SF_FORMAT_DOUBLE || (wide && order != SF_ENDIAN_FILE))) ||
                    (type == kNistHeader &&
                     (encoding == SF_FORMAT_PCM_S8 || encoding == SF_FORMAT_ALAW));
                if (unknownToUs || !sf_format_check(&info))
                    continue;
                SCOPED_TRACE(formatted("format %x", info.format));
                writeWithSndfile("in", info.format, 2);
                const FileHeader header = headerOf("in");
                const Judged judged("in");
                // A file asked for as AIFF may come out as AIFC, since plain AIFF has no field for
                // a compression type such as mu-law.
                EXPECT_TRUE(header.type == type || header.type == kAifcHeader);
                EXPECT_EQ(header.rate, judged.info.samplerate);
                EXPECT_EQ(header.channels, 2);
                // Compared inside EXPECT_TRUE so that a failure prints two lengths instead of 602
                // floats.
                EXPECT_TRUE(samplesOf("in") == judged.samples)
                    << header.samples << " for " << judged.samples.size();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 90);
}

TEST_F(Interchange, ReadsWhatSoxWrites)
{
    const struct {
        const char* options;
        HeaderType type;
        int channels = 2;
    } cases[] = {{"-t wav", kRiffHeader},
                 {"-t wav -B", kRiffHeader},
                 {"-t wavpcm -b 24", kRiffHeader, 1},
                 {"-t aiff -b 24", kAiffHeader},
                 {"-t aifc", kAifcHeader},
                 {"-t au -b 32", kNextHeader},
                 {"-t sf", kIrcamHeader},
                 {"-t sph", kNistHeader},
                 {"-t avr", kAvrHeader},
                 {"-t maud", kMaudHeader},
                 {"-t maud -e a-law", kMaudHeader, 1},
                 {"-t smp", kSmpHeader, 1},
                 {"-t 8svx", kSvxHeader, 1},
                 {"-t voc -b 8", kVocHeader, 1},
                 {"-t voc -b 8", kVocHeader},
                 {"-t wve", kPsionHeader, 1}};
    for (const auto& [options, type, channels] : cases) {
        SCOPED_TRACE(options);
        writeWithSndfile("source.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels);
        // Keeps only the type, which sox needs to read a file without an extension. The search
        // starts at 3, behind the space that follows -t: "-t wav -B" gives "-t wav", and without a
        // further space the entire string stays.
        const std::string typeOption =
            std::string(options).substr(0, std::string(options).find(' ', 3));
        // Standing before the input, -r 8000 overrides the 22050 Hz of source.wav. sox then has no
        // reason to resample, which would change the values.
        ASSERT_TRUE(sox(formatted("-r 8000 source.wav %s in", options)));
        // sox takes a pad byte for one more sample.
        ASSERT_TRUE(sox(typeOption + formatted(" in -b 16 back.wav trim 0 %ds", kFrames)));
        const FileHeader header = headerOf("in");
        EXPECT_EQ(header.type, type);
        EXPECT_EQ(header.rate, 8000);
        EXPECT_EQ(header.channels, channels);
        EXPECT_EQ(header.samples, kFrames * channels);
        // The measure is sox's own decoding, not the pattern, so the loss in 8-bit and A-law
        // storage is the same on both sides.
        EXPECT_TRUE(samplesOf("in") == Judged("back.wav").samples);
    }
}

/// Writes pattern() as an output device does.
void record(const char* path, int type, int format, int channels)
{
    // The steps depend on their order: create the file with its header, write the samples behind
    // it, fill in the comment, then close. A failed ASSERT leaves only this function, and the
    // calling test goes on.
    const std::vector<float> samples = pattern(channels);
    std::vector<uint8_t> bytes(sfl_samples_to_bytes(format, std::ssize(samples)));
    encodeSamples(format, samples, bytes);
    const int fd = sfile_create(path, type, format, 48000, channels);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(writeBytes(fd, kCurrentPosition, bytes), std::ssize(bytes));
    EXPECT_EQ(sfile_put_header_comment(fd, std::vector<float>(channels, 1),
                                       std::vector<int64_t>(channels, 2)),
              0);
    // The count covers all channels, 301 * 3 = 903 for three, and reaches the file only now, after
    // its header was written.
    ASSERT_EQ(sfile_close(fd, true, type, format, std::ssize(samples)), 0);
}

TEST_F(Interchange, OthersReadWhatWeWrite)
{
    // The data locations hold for every format and channel count, because the comment area in
    // front of the samples has a fixed size.
    const struct {
        HeaderType type;
        const char* path;
        int dataLocation;
    } types[] = {{kNextHeader, "out.au", 792},
                 {kAiffHeader, "out.aiff", 872},
                 {kAifcHeader, "out.aifc", 894},
                 {kRiffHeader, "out.wav", 820},
                 {kIrcamHeader, "out.sf", 1024}};
    for (const auto& [type, path, dataLocation] : types) {
        // Relies on the format constants being consecutive; a format outside this range would not
        // be tested.
        for (int format = kBigShort; format <= kLittleNormalizedInt; ++format) {
            for (int channels : {1, 3}) {
                if (!sfl_header_writable(type, format))
                    continue;
                SCOPED_TRACE(formatted("%s, %s, %d", path, sfl_data_format_name(format), channels));
                record(path, type, format, channels);
                const FileHeader header = headerOf(path);
                EXPECT_EQ(header.format, format);
                EXPECT_EQ(header.dataLocation, dataLocation);
                EXPECT_EQ(header.comment.size(), kCommentAreaSize);
                const std::vector<float> ours = samplesOf(path);
                // Only one-byte formats may lose precision. The pattern starts with -32768, and
                // the largest mu-law value is 32124, so that sample comes back 644 off.
                const float tolerance = sampleLayout(format).bytes == 1 ? 1024 : 0;
                EXPECT_THAT(ours,
                            testing::Pointwise(testing::FloatNear(tolerance), pattern(channels)));

                // Neither judge knows these pairs.
                if ((type == kNextHeader && format > kBigDouble) || format == kBigUnsignedShort)
                    continue;
                const Judged judged(path);
                EXPECT_EQ(judged.info.samplerate, 48000);
                EXPECT_EQ(judged.info.channels, channels);
                // Compared with our own reading because one-byte formats have already rounded the
                // pattern; the judge must find the same rounded values.
                EXPECT_TRUE(judged.samples == ours);

                // sox takes floats for normalized, and knows few of the AIFC compression types.
                if (type == kIrcamHeader ||
                    sampleLayout(format).encoding == SampleLayout::kFloating ||
                    (type == kAifcHeader && !sfl_header_writable(kAiffHeader, format) &&
                     format != kLittleShort))
                    continue;
                ASSERT_TRUE(sox(formatted("%s -b 16 -e signed back.wav", path)));
                EXPECT_TRUE(Judged("back.wav").samples == ours);
            }
        }
    }
}

TEST_F(Interchange, OthersReadOurNistHeader)
{
    const std::vector<float> samples = pattern(2);
    std::string bytes(samples.size() * 2, '\0');
    encodeSamples(kLittleShort, samples, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    // The header gets the length in bytes, 602 * 2 = 1204, but states it per channel: 1204 / (2 *
    // 2) = 301.
    writeFile("out.sph",
              *assembleHeader({kNistHeader, kLittleShort, 8000, 2, {}, std::ssize(bytes)}) + bytes);
    EXPECT_THAT(readFile("out.sph"), testing::HasSubstr("sample_count -i 301\n"));
    ASSERT_TRUE(sox("out.sph back.wav"));
    EXPECT_EQ(Judged("back.wav").samples, samples);
    EXPECT_EQ(samplesOf("out.sph"), samples);
}

TEST_F(Interchange, CompandingAgreesWithLibsndfile)
{
    for (const auto& [format, encoding] :
         {std::pair{kMulaw, SF_FORMAT_ULAW}, {kAlaw, SF_FORMAT_ALAW}}) {
        // A raw file has no header, so its bytes can be compared with our codes one for one.
        writeWithSndfile("codes", SF_FORMAT_RAW | encoding, 8);
        const std::vector<float> samples = pattern(8);
        std::vector<uint8_t> ours(samples.size());
        encodeSamples(format, samples, ours);
        // Encoders differ in which way they round a negative sample that lies between two codes.
        const std::string theirs = readFile("codes");
        // A mismatch weighs 1 for a negative sample and 1000 for any other. Up to 19 negative ones
        // pass, while a single other one breaks the limit.
        int different = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            different +=
                ours[i] != static_cast<uint8_t>(theirs[i]) ? (samples[i] < 0 ? 1 : 1000) : 0;
        EXPECT_LT(different, 20) << sfl_data_format_name(format);
    }
}

}  // namespace
}  // namespace vornic::test
