// The less common header types: a table of their signatures and fixed values, and readers for the
// fields that vary. All of them start out as one channel that fills the rest of the file.
#include "base/numeric.h"
#include "sfile/headerCommon.h"

#include <sstream>

namespace vornic::headers {

using namespace std::string_view_literals;

namespace {

/// How much of a header that is text, or is searched as text, we look at.
constexpr int kLongestText = 1 << 20;

/// The rate assumed for the many types that do not record one.
constexpr int kUnknownRate = 8000;

/// 0, which no header may have for a rate, if the divisor is 0.
int quotient(int64_t dividend, int64_t divisor)
{
    // The division is done in 64 bits and drops the fraction; the result is narrowed only
    // afterwards.
    return divisor != 0 ? static_cast<int>(dividend / divisor) : 0;
}

/// The format must be known by now.
void setByteCount(FileHeader& header, int64_t bytes)
{
    header.samples = sfl_bytes_to_samples(header.format, bytes);
}

/// Ends a walk at the chunk that has the samples.
Walk takeSamples(const Chunk& chunk, FileHeader& header)
{
    // The bytes are counted with the format as it stands when this chunk is met, so a chunk that
    // changes the format must have been visited before.
    header.dataLocation = chunk.position + Chunk::kHeadSize;
    setByteCount(header, chunk.size);
    return Walk::kStop;
}

/// Walks the chunks of a form until the visitor stops, as it must.
template <typename Visitor>
bool searchForm(Record form, const char* failure, Visitor visit, ReportSite site = {})
{
    // The first 12 bytes of a form are its name, size and kind, so the chunks start at 12.
    // walkChunks() gives no position when the visitor stopped it, which is success here; a
    // position is where the walk ended without finding what it wanted, and that is reported.
    const auto end = walkChunks(form.at(12), form.file.size(), visit);
    return !end || lostAt(failure, *end, site);
}

/// Visits the chunks inside a LIST.
template <typename Visitor>
void walkList(const Chunk& list, Visitor visit)
{
    // The result is dropped on purpose: a list that ends without a stop is no error, since the
    // walk around it decides whether enough was found.
    walkChunks(list.at(12), list.end(), visit);
}

void readSoundFontSamples(const Chunk& records, int64_t limit, FileHeader& header)
{
    constexpr int kRecordSize = 46, kMonoSample = 1;
    // The chunk, the list around it and the file each set a limit, and the nearest one counts, so
    // a size that is too large cannot lead the loop past the file. The limit is made relative to
    // the chunk, as are the offsets below. A tail shorter than one record is left unread.
    const int64_t end = std::min({records.end(), limit, header.fileLength}) - records.position;
    for (int64_t offset = Chunk::kHeadSize; offset + kRecordSize <= end; offset += kRecordSize) {
        const Record sample = records.at(offset);
        // The closing record of the table is all zeros, so it fails both tests. The halves of
        // stereo pairs have other type numbers and are passed over too.
        if (sample.i16(44) != kMonoSample || sample.i32(24) <= 0)
            continue;
        // One rate has to serve for the whole file: the first mono sample with a rate other than 0
        // sets it, and later samples leave it alone.
        if (header.rate == 0)
            header.rate = sample.i32(36);
        // The name takes 20 bytes padded with nulls; going through c_str() cuts it at the first of
        // them.
        header.soundFont.push_back({sample.text(0, 20).c_str(), sample.i32(20), sample.i32(24),
                                    sample.i32(28), sample.i32(32)});
    }
}

// Needs two lists: "sdta" says where the samples are and "pdta" describes them and gives the rate.
// The table starts both values at 0, and here 0 means not found yet.
bool read_soundfont_header(Record file, FileHeader& header)
{
    const bool found =
        searchForm(file.little(), "SoundFont header chunks confused", [&](const Chunk& list) {
            // Passes over the head of the list (8 bytes), its kind (4) and the head of the sample
            // chunk that opens it (8).
            if (list.named("LIST") && list.is(8, "sdta"))
                header.dataLocation = list.position + 20;
            // The test of the rate keeps a second "pdta" list from adding more samples once one
            // has given a rate.
            if (list.named("LIST") && list.is(8, "pdta") && header.rate == 0) {
                walkList(list, [&](const Chunk& chunk) {
                    if (chunk.named("shdr"))
                        readSoundFontSamples(chunk, list.end(), header);
                    return Walk::kGoOn;
                });
            }
            // The lists may come in either order, so the walk goes on until both values are there.
            return header.dataLocation != 0 && header.rate != 0 ? Walk::kStop : Walk::kGoOn;
        });
    // The furthest end of the listed samples is the length of the sound: ends of 500, 1200 and 900
    // give 1200. With none listed the count stays at kRestOfFile.
    if (!header.soundFont.empty())
        header.samples =
            std::ranges::max(header.soundFont, {}, &FileHeader::SoundFontSample::end).end;
    return found;
}

bool read_avi_header(Record file, FileHeader& header)
{
    // Replaces the kRestOfFile set by readAnyOf(). As the format also stays at the
    // kUnsupportedFormat of the table, such a file is described but offers no samples.
    header.samples = 0;
    const auto findSound = [&](const Chunk& chunk) {
        // The names of these chunks start with the two digits of a stream, as in "01wb", so only
        // the last two letters are compared. The location kept is that of the chunk's head, not of
        // the first byte of sound.
        if (!chunk.is(2, "wb"))
            return Walk::kGoOn;
        header.dataLocation = chunk.position;
        return Walk::kStop;
    };
    const auto readStreamFormat = [&](const Chunk& chunk) {
        if (chunk.named("strf")) {
            header.originalFormat = chunk.i16(8);
            header.channels = chunk.i16(10);
            header.rate = chunk.i32(12);
        }
        return Walk::kGoOn;
    };
    return searchForm(file.little(), "AVI header chunks confused", [&](const Chunk& list) {
        // The sound chunks lie directly in "movi", but the stream formats lie one list deeper: a
        // list, a list for each stream, then "strf". That is why the other branch nests two walks.
        if (list.named("LIST") && list.is(8, "movi")) {
            walkList(list, findSound);
        } else if (list.named("LIST")) {
            walkList(list, [&](const Chunk& stream) {
                // An inner list that claims to end after the one around it is not entered.
                if (stream.named("LIST") && stream.end() <= list.end())
                    walkList(stream, readStreamFormat);
                return Walk::kGoOn;
            });
        }
        return header.dataLocation != 0 ? Walk::kStop : Walk::kGoOn;
    });
}

bool read_8svx_header(Record file, FileHeader& header)
{
    header.form.size = file.u32(4);
    return searchForm(file, "IFF header chunks confused", [&](const Chunk& chunk) {
        if (chunk.named("VHDR")) {
            header.rate = chunk.u16(20);
            if (chunk.u8(23) != 0)  // compressed
                header.format = kUnsupportedFormat;
        } else if (chunk.named("CHAN")) {
            // The low four bits are flags for speakers, so the number of bits set is the number of
            // channels: 6, binary 0110, is left and right and gives 2.
            header.channels = std::popcount(chunk.number<uint32_t>(8) & 15);
        } else if (chunk.named("ANNO") || chunk.named("NAME")) {
            // Both kinds of text go to the one comment, so the last one before the samples is
            // kept.
            header.comment = chunk.range();
        }
        return chunk.named("BODY") ? takeSamples(chunk, header) : Walk::kGoOn;
    });
}

bool read_maud_header(Record file, FileHeader& header)
{
    static constexpr auto kCodes =
        std::to_array<FormatCode>({{0, kUnsignedByte}, {2, kAlaw}, {3, kMulaw}});
    return searchForm(file, "MAUD header bogus chunk", [&](const Chunk& chunk) {
        if (chunk.named("ANNO")) {
            header.comment = chunk.range();
        } else if (chunk.named("MHDR")) {
            header.samples = chunk.u32(8);
            // The rate is stored as a clock and a divisor. A divisor of 0 makes the rate 0 instead
            // of dividing by it.
            header.rate = quotient(chunk.u32(16), chunk.u16(20));
            header.channels = chunk.i16(22) != 0 ? 2 : 1;
            // The code at 26 is looked at only for 8-bit samples; with any other width the samples
            // are taken for big-endian shorts.
            header.format = chunk.i16(12) == 8 ? formatOfCode(kCodes, chunk.i16(26)) : kBigShort;
        } else if (chunk.named("MDAT")) {
            // takeSamples() is not used here because it would replace the count that "MHDR" gave
            // with one worked out from the size of this chunk.
            header.dataLocation = chunk.position + Chunk::kHeadSize;
            return Walk::kStop;
        }
        return Walk::kGoOn;
    });
}

bool read_csl_header(Record file, FileHeader& header)
{
    // This form has its kind at 4 and its size at 8, the other way round from an IFF form. The
    // chunks still start at 12, so searchForm() serves for both.
    header.form = {kLittleEndian, file.little().u32(8)};
    return searchForm(file.little(), "CSL header bogus chunk", [&](const Chunk& chunk) {
        if (chunk.named("SDA_") || chunk.named("SDAB") || chunk.named("SD_B"))
            return takeSamples(chunk, header);
        if (chunk.named("NOTE"))
            header.comment = chunk.range();
        if (chunk.named("HEDR") || chunk.named("HDR8")) {
            header.rate = chunk.i32(28);
            // A peak of -1 says that the channel is absent: peaks of 1200 and -1 leave the one
            // channel set by readAnyOf().
            if (chunk.i16(36) != -1 && chunk.i16(38) != -1)  // a peak for each of two channels
                header.channels = 2;
        }
        return Walk::kGoOn;
    });
}

// Anything that is not wide counts as 8 bits, so callers that test for 16 treat every other width
// as bytes.
int integerFormat(bool isUnsigned, bool isWide, std::endian order)
{
    return findFormat(isUnsigned ? SampleLayout::kUnsigned : SampleLayout::kSigned, isWide ? 16 : 8,
                      order);
}

bool read_avr_header(Record file, FileHeader& header)
{
    // The location is the 128 of the table, so a file that ends inside its header is refused
    // before a field is read.
    if (header.fileLength < header.dataLocation)
        return unreadable("AVR header mangled?");
    header.channels = file.i16(12) != 0 ? 2 : 1;
    header.format = integerFormat(file.i16(16) == 0, file.i16(14) == 16, kBigEndian);
    header.rate = file.u16(24);
    // The header counts frames: 1000 of them in two channels make 2000 samples.
    header.samples = file.u32(26) * header.channels;
    // The text takes up to 64 bytes and may be padded with nulls. Both ends of the range belong to
    // it: five letters give 64 to 68, and an empty text gives 64 to 63, with the last byte before
    // the first.
    header.comment = {64, 63 + std::ssize(std::string(file.text(64, 64).c_str()))};
    return true;
}

// Blocks of other kinds match no case in read_voc_header() and are stepped over by their length.
enum VocBlock { kVocEnd = 0, kVocSound = 1, kVocText = 5, kVocExtended = 8, kVocNewSound = 9 };

// A block has its kind in one byte and its length in three. The length counts from byte 4, so it
// takes in the rate and packing bytes that stand before the samples: a length of 1002 means 1000
// samples.
void readVocSound(Record block, int64_t length, FileHeader& header)
{
    header.dataLocation = block.position + 6;
    header.samples = length - 2;
    // The table starts the rate at 0, so another value here can only come from an extended block,
    // which has set channels and format as well.
    if (header.rate != 0)  // an extended block has said it better
        return;
    // The byte holds 256 less the period in microseconds: 165 means a period of 91 and a rate of
    // 10989. The byte is at most 255, so the divisor is at least 1.
    header.rate = 1'000'000 / (256 - block.u8(4));
    header.originalFormat = block.u8(5);
    header.format = header.originalFormat == 0 ? kUnsignedByte : kUnsupportedFormat;
}

void readVocNewSound(Record block, int64_t length, FileHeader& header)
{
    static constexpr auto kCodes =
        std::to_array<FormatCode>({{kWaveAlaw, kAlaw}, {kWaveMulaw, kMulaw}});
    const int bits = block.u8(8);
    header.dataLocation = block.position + 16;
    header.rate = block.i32(4);
    header.channels = std::max(block.u8(9), 1);
    // The codes matter for 8 bits only, and one that is neither A-law nor mu-law is read as plain
    // unsigned bytes.
    header.format = bits == 16  ? kLittleShort
                    : bits == 8 ? formatOfCode(kCodes, block.i16(10), kUnsignedByte)
                                : kUnsupportedFormat;
    // Twelve bytes of fields are included in the length. This comes last because the count depends
    // on the format chosen above.
    setByteCount(header, length - 12);
}

/// The sound is that of the first block that has any.
bool read_voc_header(Record file, FileHeader& header)
{
    header.samples = 0;
    // The word at 20 is the size of the file's own header, and so the place of the first block.
    for (int64_t position = file.little().u16(20); position < header.fileLength;) {
        const Record block = file.little().at(position);
        // The kind is the low byte of the little-endian word, and the shift drops it: the bytes 01
        // EA 03 00 read as 0x0003EA01 and leave 0x3EA, which is 1002.
        const int64_t length = block.u32(0) >> 8;
        switch (block.u8(0)) {
        case kVocEnd:
            // Reaching the end block without any sound is not an error: the header is accepted
            // with the count of 0 set at the start.
            return true;
        case kVocSound:
            readVocSound(block, length, header);
            return true;
        case kVocNewSound:
            readVocNewSound(block, length, header);
            return true;
        case kVocText:
            header.comment = {position + 4, position + 3 + length};
            break;
        case kVocExtended:
            header.channels = block.u8(7) != 0 ? 2 : 1;
            // The word holds 65536 less a period that covers all channels, hence the second
            // division: 49536 leaves 16000, which gives 16000 for one channel and 8000 for two.
            // The word is at most 65535, so the divisor cannot be 0.
            header.rate = 256'000'000 / (65536 - block.u16(4)) / header.channels;
            header.format = block.u8(6) == 0 ? kUnsignedByte : kUnsupportedFormat;
        }
        // The four bytes of the head are always added, so even a block of length 0 moves the walk
        // forward and the loop must end.
        position += 4 + length;
    }
    return unreadable("VOC header mangled?");
}

void read_smp_header(Record file, FileHeader& header)
{
    header.comment = {22, 81};
    header.samples = file.little().u32(112);
}

void read_sndt_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    // The fields may stand two bytes later than usual. A word of 0 or 1 at 20 is no rate, so the
    // one at 22 is taken; in the same way a negative count at 8 gives way to the one at 10.
    header.rate = file.u16(20) > 1 ? file.u16(20) : file.u16(22);
    header.samples = file.i32(8) >= 0 ? file.i32(8) : file.i32(10);
}

void read_sd1_header(Record file, FileHeader& header)
{
    header.rate = file.i32(1020);
    header.format = integerFormat(false, file.i16(1028) == 16, kBigEndian);
    header.comment = {1064, 1063 + file.u8(1064)};
}

/// Takes in a line "name = value".
void readComdiscoField(const std::string& line, FileHeader& header)
{
    const size_t equals = line.find('=', 8);
    // The value starts after the equals sign and one blank: in "Sampling Rate = 8000" the sign is
    // at 14 and the value at 16. A line with no sign, or with nothing from there on, is ignored.
    if (equals == line.npos || equals + 2 >= line.size())
        return;
    const std::string value = line.substr(equals + 2);
    // The value has at least one character, so value[1] is at worst the closing null. The
    // fixed-point size changes the format only while it is still the big-endian short of the
    // table, so the size line cannot undo a float or double, whichever line comes first.
    if (line.starts_with("Sampling"))
        header.rate = leadingInteger(value);
    else if (line.starts_with("Number o"))
        header.samples = leadingInteger(value);
    else if (line.starts_with("Signal T") && (value[1] == 'o' || value[1] == 'l'))  // Double, Float
        header.format = value[1] == 'o' ? kBigDouble : kBigFloat;
    else if (line.starts_with("Fixed Po") && value[1] == '8' && header.format == kBigShort)
        header.format = kSignedByte;
}

bool read_comdisco_header(Record file, FileHeader& header)
{
    // Only the part of a line that is searched for a field is cut to this; the position still
    // moves by the whole line.
    constexpr size_t kLongestLine = 255;
    // The position must follow the stream exactly, since the comment and the samples are located
    // by it. Both start at the same byte.
    int64_t position = 15, commentStart = 0;
    std::istringstream text(file.text(position, kLongestText));
    for (std::string line; std::getline(text, line);) {
        // Must come before the position moves on: it still points at the start of this line, so
        // the byte before it is the last of the comment. Text from 200 up to a "$" line at 230
        // gives 200 to 229. The exchange clears the start, so that later "$" lines do not stretch
        // the comment.
        if (line.starts_with('$') && commentStart != 0)
            header.comment = {std::exchange(commentStart, 0), position - 1};
        // getline() drops the newline, and the 1 puts it back into the count.
        position += std::ssize(line) + 1;
        if (line == "$DATA BINARY" || line == "$DATA ASCII") {
            header.dataLocation = position;
            return true;
        }
        if (line == "$USER_COMMENT")
            commentStart = position;
        else if (!line.starts_with('$'))
            readComdiscoField(line.substr(0, kLongestLine), header);
    }
    return unreadable("Comdisco header mangled?");
}

void read_adf_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    // Samples of 12 bits are kept in 16-bit words, so both sizes lead to a wide format. Other
    // sizes leave the kUnsupportedFormat of the table.
    if (file.u16(18) == 16 || file.u16(18) == 12)
        header.format = integerFormat(file.i16(20) != 0, true, kLittleEndian);
    header.rate = saturate(file.f32(22));
    header.samples = file.u32(8);
}

void read_diamondware_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    header.channels = file.u8(34);
    if (file.u8(31) == 0)  // not compressed
        header.format = integerFormat(false, file.u8(35) != 8, kLittleEndian);
    header.rate = file.u16(32);
    header.dataLocation = file.u32(46);
    // Last, because the format must be settled before bytes can be turned into samples.
    setByteCount(header, file.u32(38));
}

void read_goldwave_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    header.rate = file.i32(18);
    // A smaller size is not believed, and the count then stays at kRestOfFile.
    if (file.i32(22) >= 25)
        setByteCount(header, file.i32(22));
}

void read_gravis_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    header.channels = std::max(file.u8(84), 1);
    header.comment = {22, 81};
    header.rate = file.u16(259);
    // Bit 2 marks unsigned samples and bit 1 marks 16-bit ones: flags of 3 mean unsigned words,
    // flags of 0 signed bytes.
    header.format = integerFormat(file.u8(294) & 2, file.u8(294) & 1, kLittleEndian);
    setByteCount(header, file.u16(247));
}

void read_srfs_header(Record file, FileHeader& header)
{
    header.rate = file.little().i32(6);
}

void read_snack_header(Record file, FileHeader& header)
{
    std::istringstream text(file.text(10, 1024));
    for (std::string line; std::getline(text, line);) {
        // substr() throws if it starts past the end, so the start is held to the length of the
        // line; a bare "sftot" gives an empty text.
        const auto after = [&](size_t count) { return line.substr(std::min(count, line.size())); };
        if (line.starts_with("sftot"))
            header.rate = leadingInteger(after(6));
        else if (line.starts_with("nchans"))
            header.channels = leadingInteger(after(7));
        else if (line.starts_with("msb") && after(4).starts_with("first"))
            header.format = kBigShort;
    }
}

bool isMidiSampleDump(Record file)
{
    // Byte 2 is the channel of the device and can differ from dump to dump, so it is left out of
    // the test.
    return file.is(0, "\xF0\x7E") && file.u8(3) == 1;
}

void read_midi_sample_dump(Record file, FileHeader& header)
{
    // Numbers are three groups of seven bits, the lowest first: the bytes 19, 49 and 1 make 19 +
    // 6272 + 16384 = 22675. As a period in nanoseconds that is a rate of 44101.
    const auto number = [&](int at) {
        return file.u8(at) + 128 * file.u8(at + 1) + 16384 * file.u8(at + 2);
    };
    header.rate = quotient(1'000'000'000, number(7));  // the period is in nanoseconds
    header.samples = number(10);
}

bool isEsps(Record file)
{
    constexpr int kMagic = 27162;
    return file.i32(16) == kMagic || file.little().i32(16) == kMagic;
}

bool read_esps_header(Record start, FileHeader& header)
{
    constexpr int kItems = 333;
    constexpr std::string_view kRateName = "record_freq";
    // The items are searched from byte 333 on, so the file must reach beyond it.
    if (header.fileLength <= kItems)
        return unreadable("ESPS header mangled?");
    // The order shows in one byte of the magic number, which is 0x6A1A in four bytes at 16: byte
    // 18 is 0x6A if they are big-endian and 0 if they are little-endian. isEsps() has already made
    // sure that it is one or the other.
    const Record file = start.u8(18) != 0 ? start : start.little();
    header.dataLocation = start.u32(8);

    // A record has so many shorts, doubles, floats or bytes.
    const auto counts =
        std::to_array<FormatCode>({{file.i32(144), file.pick(kBigShort, kLittleShort)},
                                   {file.i32(132), file.pick(kBigDouble, kLittleDouble)},
                                   {file.i32(136), file.pick(kBigFloat, kLittleFloat)},
                                   {file.i32(148), kSignedByte}});
    // The member serves as the test, so this finds the first count that is not 0. That count
    // becomes the number of channels; a record that mixes kinds is taken for the first of them in
    // the order above.
    if (const auto used = std::ranges::find_if(counts, &FormatCode::code); used != counts.end()) {
        header.channels = used->code;
        header.format = used->format;
    }
    if (const size_t name =
            file.text(kItems, std::min<int64_t>(header.dataLocation - kItems, kLongestText))
                .find(kRateName);
        name != std::string::npos) {
        // The value is a double that starts 8 bytes after the last letter of the name. Found 100
        // bytes into the items, the name ends at 333 + 100 + 10 = 443 and the value is at 451.
        const int rate =
            saturate(file.f64(static_cast<int64_t>(kItems + name + kRateName.size() - 1) + 8));
        header.rate = rate != 0 ? rate : kUnknownRate;
    }
    return true;
}

void read_sppack_header(Record file, FileHeader& header)
{
    // The signature in the table is only two bytes, so more is checked here. On a mismatch the
    // rate stays 0, which marks the header as one without a valid rate.
    if (file.i16(240) != 1 || !file.is(254, "\xFC\x0E"))
        return;
    const auto codes = std::to_array<FormatCode>(
        {{1, integerFormat(false, file.i16(256) == 16, kBigEndian)}, {2, kAlaw}, {3, kMulaw}});
    header.rate = saturate(file.f32(244));
    header.format = formatOfCode(codes, file.i16(258));
}

bool isHcom(Record file)
{
    // The type in a 128-byte MacBinary header and the start of the data behind it must both agree.
    return file.is(65, "FSSD") && file.is(128, "HCOM");
}

/// The first word is the rate, as a VAX float; 0 if it is none of those in use.
int inrsRate(Record file)
{
    constexpr auto kRates = std::to_array<std::pair<int64_t, int>>({{0xCB460020, 6500},
                                                                    {0xD0465555, 6667},
                                                                    {0xFA460000, 8000},
                                                                    {0x1C470040, 10000},
                                                                    {0x3B470080, 12000},
                                                                    {0x7A470000, 16000},
                                                                    {0x9C470040, 20000}});
    // The word is compared as a whole and never converted, in both byte orders, so a rate that is
    // not in the list is not recognized at all.
    for (const auto& [word, rate] : kRates)
        if (file.u32(0) == word || file.little().u32(0) == word)
            return rate;
    return 0;
}

bool isInrs(Record file)
{
    return inrsRate(file) != 0;
}

void read_inrs_header(Record file, FileHeader& header)
{
    // Cannot be 0 here, since isInrs() did the same lookup to choose this reader.
    header.rate = inrsRate(file);
    header.comment = {6, 25};
}

void read_farandole_header(Record file, FileHeader& header)
{
    header.format = integerFormat(false, file.u8(49) != 0, kLittleEndian);
}

void read_tx16_header(Record file, FileHeader& header)
{
    // The second byte counts only if the first is 0, and its lowest bit is ignored: 6 and 7 mean
    // 33000, 16 and 17 mean 50000. Whatever matches neither test keeps the 16000 of the table.
    const int code = file.u8(23), fallback = code == 0 ? file.u8(26) & ~1 : 0;
    if (code == 1 || fallback == 6)
        header.rate = 33000;
    else if (code == 2 || fallback == 16)
        header.rate = 50000;
    header.originalFormat = kLittleInt12;
    // Two samples of 12 bits share three bytes, so 3000 bytes hold 2000 samples.
    header.samples = (header.fileLength - header.dataLocation) * 2 / 3;
}

bool read_pvf_header(Record file, FileHeader& header)
{
    const std::string text = file.text(0, 32);
    // The search starts after the first line, so it finds the end of the second: in "PVF1\n1 8000
    // 16\n" that is byte 14, and the samples start at 15. A second line that does not end within
    // 32 bytes is refused.
    const size_t newline = text.find('\n', 6);
    // Set ahead of both refusals below, so even a header that is turned down carries it.
    header.typeSpecifier = file.code(0);
    if (newline == text.npos)
        return false;
    int channels = 0, rate = 0, bits = 0;
    // Reading stops at the first field that is not a number, and that field and those after it are
    // 0. Missing channels then become 1 and missing bits mean bytes, but a missing rate stays 0.
    std::istringstream(text.substr(5)) >> channels >> rate >> bits;
    header.channels = std::max(channels, 1);
    header.rate = rate < 0 ? kUnknownRate : rate;
    header.dataLocation = static_cast<int64_t>(newline) + 1;
    header.format = bits <= 8 ? kSignedByte : bits == 16 ? kBigShort : kBigInt;
    if (file.is(0, "PVF2"))  // the samples are text
        header.format = kNoSound;
    return header.format != kNoSound;
}

void read_kurzweil_header(Record file, FileHeader& header)
{
    header.dataLocation = file.u32(4);
}

void read_sample_dump_header(Record file, FileHeader& header)
{
    // The name starts after the four bytes of the signature and ends at the 0x1A. If there is
    // none, find() gives the largest size_t and the minimum turns it into 256.
    const auto nameEnd = static_cast<int>(std::min<size_t>(file.text(0, 256).find('\x1A', 4), 256));
    // With the 0x1A at 20, the length is in byte 22; a length of 10 puts the comment at 23 to 32,
    // the fields at 33 and the samples at 56.
    header.comment = {nameEnd + 3, nameEnd + 2 + file.u8(nameEnd + 2)};
    const Record fields = file.little().at(header.comment.last + 1);
    // A rate outside this range is not believed, and kUnknownRate from the table stays.
    if (fields.i32(5) >= 100 && fields.i32(5) <= 100'000)
        header.rate = fields.i32(5);
    if (fields.u8(21) == 0)
        header.loops[0] = {1, fields.i32(13), fields.i32(17)};
    if (fields.u8(0) != 0)  // packed
        header.format = kUnsupportedFormat;
    header.dataLocation = fields.position + 23;
}

void read_sbstudio_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    // Looks for the two marks at every byte up to 256, but jumps over the 26 bytes of an "SNIN"
    // block once it is found.
    for (int offset = 8; offset < 256; offset += file.is(offset, "SNIN") ? 26 : 1) {
        if (file.is(offset, "SNIN")) {
            const int flags = file.u16(offset + 15);
            // An "SNIN" before the "SNDT" settles the format, on which the byte count below
            // depends. Without one it is still the little-endian short of the table.
            header.format =
                flags & 1 ? integerFormat(false, flags & 2, kLittleEndian) : kUnsupportedFormat;
        } else if (file.is(offset, "SNDT")) {
            header.dataLocation = offset + 8;
            return setByteCount(header, file.u32(offset + 4));
        }
    }
    // Reached when no "SNDT" turned up. The type is still named, but its samples are not offered
    // in a format that can be read.
    header.format = kUnsupportedFormat;
    setByteCount(header, header.fileLength - 56);
}

void read_digiplayer_header(Record file, FileHeader& header)
{
    const int flags = file.u8(30);
    header.channels = flags & 2 ? 2 : 1;
    header.format =
        flags & 1 ? kUnsupportedFormat : integerFormat(true, !(flags & 4), kLittleEndian);
}

void read_paris_header(Record start, FileHeader& header)
{
    // The signature is one word, so its letters show the byte order: " paf" as written is
    // big-endian, and "fap " is the same word reversed.
    const Record file = start.is(0, " paf") ? start : start.little();
    const auto codes =
        std::to_array<FormatCode>({{0, file.pick(kBigShort, kLittleShort)}, {2, kSignedByte}});
    header.rate = file.i32(12);
    header.format = formatOfCode(codes, file.i32(16));
    header.channels = file.i32(20);
    if (header.format == kUnsupportedFormat)
        header.samples = 0;
}

void read_digitracker_header(Record file, FileHeader& header)
{
    header.format = integerFormat(false, file.u8(60) & 1, kBigEndian);
}

// Two kinds of file hold the same two fields at different offsets, so the table names the offsets:
// 14 and 32 for one, 88 and 46 for the other.
template <int kRateField, int kCountField>
void read_deskmate_header(Record file, FileHeader& header)
{
    header.rate = file.little().u16(kRateField);
    header.samples = file.little().u32(kCountField);
}

void read_adc_header(Record start, FileHeader& header)
{
    const Record file = start.i32(12) != 0 ? start.little() : start;
    header.format = file.pick(kBigShort, kLittleShort);
    header.channels = file.i16(4);
    // The field is a period in quarters of a microsecond: 250 gives a rate of 16000.
    header.rate = quotient(4'000'000, file.i16(6));
    header.samples = file.u32(8);
}

bool isOmf(Record file)
{
    return file.i32(0) == -1 && file.is(12, "FORM");
}

bool read_omf_header(Record file, FileHeader& header)
{
    header.channels = 0;
    // The AIFF form starts 12 bytes in, and at() makes it the origin, so that the AIFF reader
    // finds its fields at their usual offsets.
    return read_aiff_header(file.at(12), header);
}

bool read_asf_header(Record start, FileHeader& header)
{
    const Record file = start.little();
    bool longPrefix = false;
    // Goes from object to object until one gives a rate or the file ends.
    for (int64_t position = 24; position < header.fileLength && header.rate == 0;) {
        const Record object = file.at(position);
        if (object.is(0, "\xD4\x29")) {
            // If either of the two flag bits is set, the description of the stream lies 12 bytes
            // further on.
            const Record stream = object.at(object.u8(80) & 0x18 ? 98 : 86);
            header.rate = stream.i32(47);
            header.channels = stream.i16(65);
            header.originalFormat = stream.i32(11);
            header.format = waveFormat(header.originalFormat, stream.i32(43), kLittleEndian);
        } else if (object.is(0, "\xD0\x29")) {
            longPrefix = object.u8(76) & 2;
        }
        // An object of size 0 would hold the walk in place, so it moves on by the length of the
        // file, which ends the loop.
        position += object.u32(16) > 0 ? object.u32(16) : header.fileLength;
    }
    const Record data = file.at(file.u32(16));
    header.dataLocation = data.position + (longPrefix ? 34 : 32);
    setByteCount(header, data.u32(16) - header.dataLocation);
    return data.is(0, "\xD2\x29") || unreadable("asf header mangled?");
}

/// Makes a Reader of a function that cannot fail.
template <void (*kRead)(Record, FileHeader&)>
bool always(Record file, FileHeader& header)
{
    // Such a reader has no way to report a failure; the most it can do is leave the rate at 0 or
    // the format unsupported.
    kRead(file, header);
    return true;
}

/// For the types that we can name but not read.
bool unsupported(Record, FileHeader&)
{
    // readAnyOf() has already set the type and the fixed values by the time this refuses.
    return false;
}

// Neither constructor is explicit, so a table entry can give an offset with bytes or just the name
// of a test function.
struct Signature {
    constexpr Signature(int offset, std::string_view bytes) : offset(offset), bytes(bytes) {}
    constexpr Signature(bool (*test)(Record)) : test(test) {}

    bool matches(Record file) const { return test ? test(file) : file.is(offset, bytes); }

    int offset = 0;
    // A plain literal would end at its first null here, so signatures that contain one are written
    // with the sv suffix, as "\x1A\0"sv is.
    std::string_view bytes;
    bool (*test)(Record) = nullptr;
};

/// A reader may change any of the fixed values, and must set the rate if that is 0.
struct OtherType {
    Signature signature;
    HeaderType type;
    // Null if the fixed values say it all, as for Psion: samples at 32, a rate of 8000, A-law.
    Reader read = nullptr;
    int dataLocation = 0;
    int rate = 0;
    DataFormat format = kUnsupportedFormat;
    bool distributed = false;
};

// In each table the first match wins.
// clang-format off
constexpr auto kRiffTypes = std::to_array<OtherType>({
    {{8, "sfbk"}, kSoundFontHeader, read_soundfont_header, 0, 0, kLittleShort, true},
    {{8, "AVI "}, kAviHeader, read_avi_header, 0, 0, kUnsupportedFormat, true},
});

constexpr auto kFormTypes = std::to_array<OtherType>({
    {{8, "8SVX"}, kSvxHeader, read_8svx_header, 0, 0, kSignedByte, true},
    {{8, "MAUD"}, kMaudHeader, read_maud_header, 0, 0, kSignedByte, true},
    {{4, "DS16"}, kCslHeader, read_csl_header, 0, 0, kLittleShort, true},
});

// The order matters where one signature begins another: "SOUND SAMPLE" must stand before "SOUN",
// which would otherwise claim those files.
constexpr auto kOtherTypes = std::to_array<OtherType>({
    {{0, "2BIT"}, kAvrHeader, read_avr_header, 128},
    {{0, "Creative"}, kVocHeader, read_voc_header, 0, 0, kUnsignedByte, true},
    {{0, "SOUND SAMPLE"}, kSmpHeader, always<read_smp_header>, 116, kUnknownRate, kLittleShort,
     true},
    {{0, "SOUN"}, kSndtHeader, always<read_sndt_header>, 126, 0, kUnsignedByte},
    {{0, "\x05\x38"}, kSoundDesigner1Header, always<read_sd1_header>, 1336},
    {{0, "$SIGNAL_"}, kComdiscoHeader, read_comdisco_header, 0, 0, kBigShort},
    {{0, "ALawSoun"}, kPsionHeader, nullptr, 32, 8000, kAlaw},
    {{0, "CSRE"}, kAdfHeader, always<read_adf_header>, 512},
    {{0, "DiamondW"}, kDiamondWareHeader, always<read_diamondware_header>},
    {{0, "GOLD SAM"}, kGoldwaveHeader, always<read_goldwave_header>, 28, 0, kLittleShort},
    {{0, "GF1PATCH"}, kGravisHeader, always<read_gravis_header>, 337},
    {{0, "SRFS"}, kSrfsHeader, always<read_srfs_header>, 32, 0, kLittleShort},
    {{0, "file=sam"}, kSnackHeader, always<read_snack_header>, 1024, kUnknownRate, kLittleShort},
    {isMidiSampleDump, kMidiSampleDumpHeader, always<read_midi_sample_dump>},
    {isEsps, kEspsHeader, read_esps_header, 0, kUnknownRate},
    {{252, "\x40\xC3"}, kSppackHeader, always<read_sppack_header>, 512},
    {isHcom, kHcomHeader, unsupported},
    {isInrs, kInrsHeader, always<read_inrs_header>, 512, 0, kLittleShort},
    {{0, "\xAA\xAA\xAA\xAA"}, kMus10Header, unsupported},
    {{0, "%//\n"}, kIeeeTextHeader, unsupported},
    {{0, "%---"}, kIeeeTextHeader, unsupported},
    {{0, ".ra\xFD"}, kRealAudioHeader, unsupported},
    {{0, "DVSM"}, kDvsmHeader, unsupported},
    {{0, "DDSF"}, kDelusionHeader, nullptr, 55, kUnknownRate, kLittleShort},
    {{0, "Esignal\n"}, kEsignalHeader, unsupported},
    {{0, "FSM\xFE"}, kFarandoleHeader, always<read_farandole_header>, 51, kUnknownRate},
    {{0, "LM89"}, kTx16Header, always<read_tx16_header>, 32, 16000},
    {{0, "MThd"}, kMidiHeader, unsupported},
    {{0, "PVF1"}, kPvfHeader, read_pvf_header},
    {{0, "PVF2"}, kPvfHeader, read_pvf_header},
    {{0, "PRAM"}, kKurzweilHeader, always<read_kurzweil_header>, 0, 44100, kBigShort},
    {{0, "SDX:"}, kSampleDumpHeader, always<read_sample_dump_header>, 0, kUnknownRate,
     kLittleUnsignedShort},
    {{0, "SND "}, kSbStudioHeader, always<read_sbstudio_header>, 0, kUnknownRate, kLittleShort},
    {{0, "SY85"}, kSy85Header, nullptr, 1024, kUnknownRate, kBigShort},
    {{0, "SY80"}, kSy99Header, nullptr, 1024, kUnknownRate, kBigShort},
    {{35, "UWFD"}, kUltratrackerHeader, nullptr, 64, kUnknownRate, kLittleShort},
    {{76, "SCRS"}, kDigiplayerHeader, always<read_digiplayer_header>, 80, kUnknownRate},
    {{0, " paf"}, kParisHeader, always<read_paris_header>, 2048},
    {{0, "fap "}, kParisHeader, always<read_paris_header>, 2048},
    {{0, "\xFF\x55\xFF\xAA"}, kCovoxHeader, nullptr, 16, kUnknownRate, kUnsignedByte},
    {{0, "DSPL"}, kDigitrackerHeader, always<read_digitracker_header>, 61, kUnknownRate},
    {{0, "\x1A\0"sv}, kDeskMateHeader, always<read_deskmate_header<14, 32>>, 44, 0, kUnsignedByte},
    {{44, "\x1A\x80"}, kDeskMate2500Header, always<read_deskmate_header<88, 46>>, 160, 0,
     kUnsignedByte},
    {{0, "\0\x08\0\x01"sv}, kAdcHeader, always<read_adc_header>, 16},
    {isOmf, kOmfHeader, read_omf_header},
    {{0, "\0\0\0\0mdat"sv}, kQuicktimeHeader, nullptr, 12, 11025, kUnsignedByte},
    {{0, "\xD1\x29\xE2\xD6\xDA\x35\xD1\x11\x90\x34\0\xA0\xC9\x03\x49\xBE"sv}, kAsfHeader,
     read_asf_header},
});
// clang-format on

std::optional<bool> readAnyOf(std::span<const OtherType> types, Record file, FileHeader& header)
{
    const auto found = std::ranges::find_if(
        types, [&](const OtherType& type) { return type.signature.matches(file); });
    // An empty result says that no signature matched; false says that one did but the header could
    // not be read.
    if (found == types.end())
        return std::nullopt;
    // All of this must be in place before the reader runs, because readers change only what they
    // find and some test these values, as read_avr_header() does with the location.
    header.type = found->type;
    header.dataLocation = found->dataLocation;
    header.rate = found->rate;
    header.format = found->format;
    header.distributed = found->distributed;
    header.channels = 1;
    header.samples = kRestOfFile;
    return !found->read || found->read(file, header);
}

}  // namespace

// Not reached through the tables, so the rate and channels, and the format unless the code is 2 or
// 4, must have been set by the caller.
bool read_bicsf_header(Record file, FileHeader& header)
{
    header.type = kBicsfHeader;
    header.typeSpecifier = file.code(28);
    header.distributed = true;
    header.dataLocation = kIrcamHeaderSize;
    if (const int code = file.i32(40); code == 2 || code == 4)
        header.format = formatOfCode(kIrcamCodes, code);
    const auto readBlock = [&](const Chunk& block) {
        if (block.named("COMM"))
            header.comment = block.range();
        // The comment ends the walk, and so does a block with an empty name or size, which is the
        // unused rest of the header.
        return block.named("COMM") || block.code(0) == 0 || block.size == 0 ? Walk::kStop
                                                                            : Walk::kGoOn;
    };
    const auto end = walkChunks(file.at(44), header.dataLocation, readBlock, false);
    // A header filled with blocks to its very end is in order even without a comment; only a walk
    // that breaks off earlier is reported.
    return !end || *end >= header.dataLocation || lostAt("Bicsf header chunks confused", *end);
}

std::optional<bool> readOtherForms(Record file, FileHeader& header)
{
    // Whatever is not a FORM is looked up as RIFF without a check of its name, so the caller must
    // have settled that it is one of the two.
    return file.is(0, "FORM") ? readAnyOf(kFormTypes, file, header)
                              : readAnyOf(kRiffTypes, file, header);
}

std::optional<bool> readOtherHeader(Record file, FileHeader& header)
{
    return readAnyOf(kOtherTypes, file, header);
}

}  // namespace vornic::headers
