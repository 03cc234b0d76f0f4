/*
 * Builds sound-file headers byte by byte and checks what parseFileHeader makes of them: types it
 * reads, types it can only name, and the reports on damaged input. Some tests also go through
 * files in the fixture's temporary folder. Parsing returns a FileHeader of its own, whereas
 * sfl_header_read puts its result into shared state that the accessors show until the next read.
 * The raw defaults are shared as well, so a test that changes them has to put them back.
 */
#include "sfile/currentHeader.h"
#include "sfile/headerWriter.h"
#include "sfile/soundFiles.h"

namespace vornic::test {
namespace {

using Headers = SoundFileTest;
using testing::HasSubstr;

using Fields = std::vector<std::pair<int, std::string>>;

/// A file of 3000 bytes, zero but for these.
std::string fileWith(const Fields& fields)
{
    // Each field replaces as many bytes as it has, so the length stays 3000 and the expected
    // sample counts can rely on it. A field that ran past the end would make the file longer.
    std::string bytes = zeros(3000);
    for (const auto& [position, field] : fields)
        bytes.replace(position, field.size(), field);
    return bytes;
}

// The samples begin at 32: 12 bytes of RIFF head, 8 of LIST head, 4 for sdta and 8 for the head of
// smpl. The record of type 4 is there to be passed over: the tests expect two entries and a length
// of 40, bell's end, not 50.
std::string soundFont()
{
    // A record takes 46 bytes: a 20-byte name, five 32-bit numbers, 4 zero bytes and the type. The
    // 16 zeros fit only names of four letters; another length would shift the fields behind it.
    const auto sample = [](const char* name, int end, int type) {
        return name + zeros(16) + le32(0) + le32(end) + le32(1) + le32(2) + le32(32000) + zeros(4) +
               le16(type);
    };
    return littleChunk("RIFF",
                       "sfbk" + littleChunk("LIST", "sdta" + littleChunk("smpl", zeros(100))) +
                           littleChunk("LIST", "pdta" + littleChunk("phdr", "..") +
                                                   littleChunk("shdr", sample("bell", 40, 1) +
                                                                           sample("left", 50, 4) +
                                                                           sample("gong", 30, 1))));
}

TEST_F(Headers, RecognisesTheLessCommonTypes)
{
    // The reader has to pass the chunk 00dc to get to 01wb. The expected location, 74, is where
    // the head of 01wb starts.
    const std::string avi = littleChunk(
        "RIFF",
        "AVI " +
            littleChunk("LIST",
                        "hdrl" +
                            littleChunk("LIST", "strl" + littleChunk("strf", le16(1) + le16(2) +
                                                                                 le32(11025)))) +
            littleChunk("LIST", "movi" + littleChunk("00dc", "..") + littleChunk("01wb", "..")));
    const std::string csl =
        "FORMDS16" + le32(0) +
        littleChunk("HEDR", zeros(20) + le32(25000) + le32(5) + le16(9) + le16(-1)) +
        littleChunk("SDA_", zeros(10));
    const std::string spw = "$SIGNAL_FILE 9\n$USER_COMMENT\nhi\n$COMMON_INFO\nSampling Frequency = "
                            "9000\nNumber of points = 7\nSignal Type = Float\n$DATA BINARY\n";
    // The zero byte is added separately because a literal converted to a string ends at its first
    // zero, which would drop the bytes behind it.
    const std::string asf =
        "\xD1\x29\xE2\xD6\xDA\x35\xD1\x11\x90\x34" + zeros(1) + "\xA0\xC9\x03\x49\xBE";
    // Where a row states no length, the count is what remains of the 3000 bytes, over all channels
    // together. SRFS data begins at 32 with two bytes a sample, so (3000 - 32) / 2 = 1484; a half
    // sample is dropped, as in (3000 - 55) / 2 = 1472 for DDSF. The 8SVX rate of 40000 would come
    // out negative if read as a signed 16-bit number.
    const struct {
        Fields fields;
        int type, format, channels, rate, location, samples;
    } cases[] = {
        // clang-format off
        {{{0, "what"}}, 10, 1, 2, 44100, 0, 1500},
        {{{0, soundFont()}}, 31, 10, 1, 32000, 32, 40},
        {{{0, avi}}, 50, -1, 2, 11025, 74, 0},
        {{{0, ".snd" + be32(28) + be32(0) + be32(3) + be32(9000) + be32(2)}, {28, be32(107364)},
          {40, be32(4)}}, 3, 4, 2, 9000, 1024, 494},
        {{{0, bigChunk("FORM", "8SVX" + bigChunk("VHDR", zeros(12) + be16(40000) + zeros(6)) +
                       bigChunk("CHAN", be32(6)) + bigChunk("BODY", zeros(8)))}},
         7, 3, 2, 40000, 60, 8},
        {{{0, csl}}, 58, 10, 1, 25000, 60, 5},
        {{{0, "SOUND\x1A"}, {8, le32(70)}, {22, le16(9000)}}, 9, 7, 1, 9000, 126, 70},
        {{{0, be16(1336)}, {1020, be32(9000)}, {1028, be16(16)}}, 15, 1, 1, 9000, 1336, 832},
        {{{0, spw}}, 33, 4, 1, 9000, static_cast<int>(spw.size()), 7},
        {{{0, "CSRE"}, {8, le32(70)}, {18, le16(12) + le16(1) + storedNumber(9e3f, kLittleEndian)}},
         39, 15, 1, 9000, 512, 70},
        {{{0, "DiamondW"}, {32, le16(9000) + u8(2) + u8(16)}, {38, le32(80)}, {46, le32(56)}},
         37, 10, 2, 9000, 56, 40},
        {{{0, "GOLD SAM"}, {18, le32(9000) + le32(24)}}, 34, 10, 1, 9000, 28, 1486},
        {{{0, "GF1PATCH"}, {247, le16(80)}, {259, le16(9000)}, {294, u8(3)}},
         32, 15, 1, 9000, 337, 40},
        {{{0, "SRFS"}, {6, le32(9000)}}, 35, 10, 1, 9000, 32, 1484},
        {{{0, "file=samp\nsftot=9000\nmsb=first\nnchans=2\n"}}, 59, 1, 2, 9000, 1024, 988},
        {{{0, "\xF0\x7E.\x01"}, {7, u8(0x20) + u8(0x0D) + u8(6) + u8(5) + u8(1)}},
         36, -1, 1, 10000, 0, 133},
        {{{8, be32(600)}, {16, be32(27162)}, {144, be32(2)}, {400, "\x03record_freq"},
          {419, storedNumber(9e3, kBigEndian)}}, 6, 1, 2, 9000, 600, 1200},
        {{{240, be16(1)}, {244, storedNumber(9e3f, kBigEndian)},
          {252, "\x40\xC3\xFC\x0E" + be16(16) + be16(1)}}, 16, 1, 1, 9000, 512, 1244},
        {{{0, le32(0x7A470000)}}, 5, 10, 1, 16000, 512, 1244},
        {{{0, "DDSF"}}, 41, 10, 1, 8000, 55, 1472},
        {{{0, "FSM\xFE"}}, 42, 3, 1, 8000, 51, 2949},
        {{{0, "LM89"}, {26, u8(17)}}, 46, -1, 1, 50000, 32, 1978},
        {{{0, "PRAM" + be32(100)}}, 55, 1, 1, 44100, 100, 1450},
        {{{0, "SDX:ab\x1A.\x02hi"}, {16, le32(9000)}}, 43, 15, 1, 9000, 34, 1483},
        {{{0, "SND "}, {20, "SNIN"}, {35, le16(1)}, {46, "SNDT" + le32(70)}},
         40, 3, 1, 8000, 54, 70},
        {{{0, "SY85"}}, 45, 1, 1, 8000, 1024, 988},
        {{{0, "SY80"}}, 54, 1, 1, 8000, 1024, 988},
        {{{35, "UWFD"}}, 44, 10, 1, 8000, 64, 1468},
        {{{30, u8(2)}, {76, "SCRS"}}, 47, 15, 2, 8000, 80, 1460},
        {{{0, "\xFF\x55\xFF\xAA"}}, 48, 7, 1, 8000, 16, 2984},
        {{{0, "DSPL"}, {60, u8(1)}}, 49, 1, 1, 8000, 61, 1469},
        {{{0, be16(0x1A00)}, {14, le16(9000)}, {32, le32(70)}}, 22, 7, 1, 9000, 44, 70},
        {{{44, be16(0x1A80) + le32(70)}, {88, le16(9000)}}, 23, 7, 1, 9000, 160, 70},
        {{{0, be16(8) + be16(1) + be16(2) + be16(250) + be32(70)}}, 25, 1, 2, 16000, 16, 70},
        {{{0, be32(-1)},
          {12, bigChunk("FORM", "AIFF" + aiffCommonChunk(2, 3) + bigChunk("SSND", zeros(20)))}},
         51, 1, 2, 8000, 66, 6},
        {{{4, "mdat"}}, 52, 7, 1, 11025, 12, 2988},
        {{{0, asf + le32(300)}, {24, "\xD4\x29"}, {121, le32(1)}, {153, le32(24) + le32(9000)},
          {175, le16(2)}, {300, "\xD2\x29"}, {316, le32(392)}}, 53, 16, 2, 9000, 332, 20},
        // clang-format on
    };
    for (const auto& [fields, type, format, channels, rate, location, samples] : cases) {
        const FileHeader found = parseFileHeader(bytesOf(fileWith(fields)));
        EXPECT_THAT((std::vector<int64_t>{found.valid, found.type, found.format, found.channels,
                                          found.rate, found.dataLocation, found.samples}),
                    testing::ElementsAre(true, type, format, channels, rate, location, samples))
            << sfl_header_type_name(type) << takeReports();
    }
}

// The header tests false, yet its type is filled in so that a caller can name what it refuses.
// Unlike damage, this is not reported, hence the empty reports at the end.
TEST_F(Headers, NamesTheTypesItCannotUse)
{
    const std::pair<Fields, int> cases[] = {{{{65, "FSSD"}, {128, "HCOM"}}, 18},
                                            {{{0, be32(0xAAAAAAAA)}}, 17},
                                            {{{0, "%//\n"}}, 21},
                                            {{{0, ".ra\xFD"}}, 38},
                                            {{{0, "DVSM"}}, 28},
                                            {{{0, "Esignal\n"}}, 30},
                                            {{{0, "MThd"}}, 29},
                                            {{{0, "PVF2\n1 8000 16\n"}}, 60},
                                            {{{0, "PVF1\n1 8000 16"}}, 60}};
    for (const auto& [fields, type] : cases) {
        const FileHeader header = parseFileHeader(bytesOf(fileWith(fields)));
        EXPECT_FALSE(header);
        EXPECT_EQ(header.type, type);
    }
    EXPECT_EQ(takeReports(), "");
}

TEST_F(Headers, RefusesDamagedFiles)
{
    // A chunk head takes 8 bytes, so a size of -8 leads from the chunk back to its own start. A
    // reader that followed it would go round for ever.
    const std::string backwards = "JUNK" + be32(-8) + "..";
    // Each text need only occur somewhere in the reports. A number in front is the error code, put
    // there by the fixture's handler, and x is the name given to the parser. The last VOC case
    // puts its first block at 26 but ends after 22 bytes.
    const std::pair<std::string, const char*> cases[] = {
        {"", "20: x: attempt to read header of an empty file!\n  [headers["},
        {"RIFF....", "20: x: RIFF header truncated? read only 8 bytes"},
        {"FORM....", "20: x: AIFF header truncated? read only 8 bytes"},
        {".snd....", "20: x: NeXT header truncated? read only 8 bytes"},
        {be32(172900), "20: x: IRCAM header truncated? read only 4 bytes"},
        {"RIFF....WEBP", "x: unrecognized \"RIFF\" (i.e. 'wave') header"},
        {"FORM....ILBM", "x: unrecognized \"FORM\" (i.e. AIFF) header"},
        {bigChunk("FORM", "AIFF" + aiffCommonChunk(1, 9) + backwards),
         "20: AIFF header chunks confused at"},
        {bigChunk("FORM", "8SVX" + backwards), "20: IFF header chunks confused at"},
        {bigChunk("FORM", "MAUD" + bigChunk("MHDR", zeros(32)) + bigChunk("MDAT", "..")), "rate 0"},
        {littleChunk("RIFF", "WAVEJUNK" + le32(-8)), "22: x: invalid RIFF header"},
        {littleChunk("RIFF", "WAVE" + waveFormatChunk(0) + littleChunk("data", "..")),
         "0 channels"},
        {".snd" + be32(-4) + be32(0) + be32(3) + be32(8000) + be32(1), "invalid Sun header"},
        {fileWith({{0, "Creative"}, {20, le16(26)}, {26, u8(5)}}), "invalid VOC header"},
        {"Creative" + zeros(12) + le16(26), "20: VOC header mangled?"},
        {"NIST_1A\n   1024\n" + std::string(90, 'k'),
         "22: invalid NIST header (field length = 80)?"},
    };
    for (const auto& [bytes, report] : cases) {
        EXPECT_FALSE(parseFileHeader(bytesOf(bytes), "x")) << report;
        EXPECT_THAT(takeReports(), HasSubstr(report));
    }
}

// The headers still announce 301 samples. Three missing bytes take the last sample and half of the
// one before: 602 - 3 = 599 bytes hold 299 whole samples.
TEST_F(Headers, CountsOnlyTheSamplesOfAFileCutShort)
{
    for (int type : {SF_FORMAT_WAV, SF_FORMAT_AIFF, SF_FORMAT_AU, SF_FORMAT_NIST, SF_FORMAT_AVR}) {
        writeWithSndfile("in", type | SF_FORMAT_PCM_16, 1);
        const std::string bytes = readFile("in");
        EXPECT_EQ(parseFileHeader(bytesOf(bytes).first(bytes.size() - 3)).samples, kFrames - 2)
            << type;
    }
}

TEST_F(Headers, TheAccessorsShowTheLastFileRead)
{
    const AiffLoopInfo loops{10, 20, 0, 40, 69, -3};
    // The loop information is kept apart from the write call, so it has to be set before the
    // header is written and cleared afterwards, or it would still be set for later files.
    sfl_header_set_aiff_loop_info(&loops);
    ASSERT_EQ(sfl_header_write("loop.aiff", kAiffHeader, 96000, 2, 0, 0, kBigShort, "hello"), 0);
    sfl_header_set_aiff_loop_info(nullptr);
    ASSERT_EQ(sfl_header_read("loop.aiff"), 0);
    EXPECT_TRUE(sfl_header_aiff_p());
    EXPECT_EQ(sfl_header_srate(), 96000);
    EXPECT_EQ(readFile("loop.aiff").substr(sfl_header_comment_start(), 5), "hello");
    // A loop end is the number of a mark, not a position, and has to be looked up to get frame 20.
    // A number that no mark has gives -1.
    EXPECT_EQ(sfl_header_mark_position(sfl_header_loop_end(0)), 20);
    EXPECT_EQ(sfl_header_mark_position(5), -1);
    EXPECT_THAT((std::array{sfl_header_loop_mode(0), sfl_header_loop_mode(1),
                            sfl_header_base_note(), sfl_header_base_detune()}),
                testing::ElementsAre(1, 0, 69, -3));

    writeFile("bank.sf2", soundFont());
    ASSERT_EQ(sfl_header_read("bank.sf2"), 0);
    EXPECT_EQ(sfl_header_sf2_entries(), 2);
    EXPECT_EQ(sfl_header_sf2_name(1), "gong");
    EXPECT_EQ(sfl_header_base_note(), 0) << "left over from the file before";

    writeFile("bare", "abc");
    // Three bytes with no known header are taken as raw sound and read with these defaults: one
    // channel at one byte a sample makes 3 samples.
    sfl_header_set_raw_defaults(8000, 1, kMulaw);
    ASSERT_EQ(sfl_header_read("bare"), 0);
    EXPECT_EQ(sfl_header_samples(), 3);
    // The defaults outlive the test, and the first row of RecognisesTheLessCommonTypes counts on
    // these values.
    sfl_header_set_raw_defaults(44100, 2, kBigShort);

    EXPECT_EQ(sfl_header_read("missing"), -1);
    EXPECT_THAT(takeReports(), HasSubstr("11: can't read header of missing: No such file"));
}

TEST_F(Headers, KeepsTheCodeOfAFormatItCannotConvert)
{
    const FileHeader aifc =
        parseFileHeader(bytesOf(bigChunk("FORM", "AIFC" + aiffCommonChunk(1, 0, "MAC3.."))));
    EXPECT_EQ(aifc.format, kUnsupportedFormat);
    // The header type goes along because the code differs in kind: four letters in AIFC, a format
    // number in RIFF.
    EXPECT_EQ(sfl_header_original_format_name(aifc.originalFormat, aifc.type), "MAC3");

    writeWithSndfile("in", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, "Title");
    const FileHeader wave = headerOf("in");
    EXPECT_EQ(wave.format, kUnsupportedFormat);
    EXPECT_EQ(sfl_header_original_format_name(wave.originalFormat, wave.type), "GSM610");
    EXPECT_THAT(*sfl_header_riff_aux_comment("in", wave.auxComments),
                testing::StartsWith("INAM: Title\n"));
}

}  // namespace
}  // namespace vornic::test
