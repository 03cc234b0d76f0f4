// The readers of the main header types, and the checks that every type goes through.
#include "sfile/FileHeader.h"

#include "base/numeric.h"
#include "sfile/headerCommon.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vornic {

namespace headers {

// The first entry with the code wins; a code that the table lacks gives `otherwise`.
int formatOfCode(std::span<const FormatCode> codes, int code, int otherwise)
{
    const auto found = std::ranges::find(codes, code, &FormatCode::code);
    return found != codes.end() ? found->format : otherwise;
}

// Tries the formats in the order of their numbers, so those from kBigShort to kLittleInt24 must
// stay contiguous. Byte order means nothing for 8 bits and is not compared there. The width must
// be exact: 12 bits match nothing and give kUnsupportedFormat.
int findFormat(SampleLayout::Encoding encoding, int bits, std::endian order)
{
    for (int format = kBigShort; format <= kLittleInt24; ++format) {
        const SampleLayout layout = sampleLayout(format);
        if (layout.encoding == encoding && layout.bytes * 8 == bits &&
            (bits == 8 || layout.order == order))
            return format;
    }
    return kUnsupportedFormat;
}

// PCM of 8 bits is unsigned in a WAVE file, while wider PCM is signed, hence the special case. The
// two IBM tags settle the format alone, whatever the width.
int waveFormat(int tag, int bits, std::endian order)
{
    switch (tag) {
    case kWavePcm:
        return bits == 8 ? kUnsignedByte : findFormat(SampleLayout::kSigned, bits, order);
    case kWaveFloat:
        return findFormat(SampleLayout::kFloating, bits, order);
    case kWaveAlaw:
        return findFormat(SampleLayout::kAlawCode, bits, order);
    case kWaveMulaw:
        return findFormat(SampleLayout::kMulawCode, bits, order);
    case kWaveIbmAlaw:
        return kAlaw;
    case kWaveIbmMulaw:
        return kMulaw;
    default:
        return kUnsupportedFormat;
    }
}

// strtol skips leading blanks and gives 0 where there is no number, so "   1024" gives 1024 and
// "abc" gives 0. The clamp matters where long is wider than int.
int leadingInteger(const std::string& text)
{
    return static_cast<int>(
        std::clamp<long>(std::strtol(text.c_str(), nullptr, 10), INT_MIN, INT_MAX));
}

// The result is false in every case, so that a reader can report and fail in one return statement.
bool unreadable(const std::string& text, ReportSite site)
{
    headerError(kHeaderReadFailed, text, site);
    return false;
}

bool lostAt(const char* text, int64_t position, ReportSite site)
{
    return unreadable(formatted("%s at %lld", text, static_cast<long long>(position)), site);
}

namespace {

bool read_next_header(Record file, FileHeader& header)
{
    constexpr int kFixedSize = 24, kCommentSearchEnd = 32;
    header.type = kNextHeader;
    header.typeSpecifier = file.code(0);
    header.dataLocation = file.u32(4);
    header.originalFormat = file.i32(12);
    header.format = formatOfCode(kNextCodes, header.originalFormat);
    header.rate = file.i32(16);
    header.channels = file.i32(20);
    header.distributed = file.is(kFixedSize, "AFsp");

    int start = kFixedSize;
    while (start < kCommentSearchEnd && file.u8(start) == ' ')
        ++start;
    // The range includes both ends. With no blanks and the sound at 28, the comment is bytes 24 to
    // 27; a first byte of 0 means that there is none.
    if (start < kCommentSearchEnd && start < header.dataLocation - 1 && file.u8(start) != 0)
        header.comment = {start, header.dataLocation - 1};

    const bool valid = file.i32(28) != kIrcamVaxMagic || read_bicsf_header(file, header);
    const int bytes = file.i32(8);  // programs that stream leave 0 or -1 here
    // A size that says nothing useful becomes kRestOfFile, and limitToFile later bounds the count
    // by the bytes present. The format must be known by now, since it decides how many bytes make
    // a sample.
    header.samples = bytes <= kFixedSize ? kRestOfFile : sfl_bytes_to_samples(header.format, bytes);
    return valid;
}

/// An IEEE 754 number of 80 bits.
double extendedNumber(Record number)
{
    // The first two bytes hold the sign and the exponent, the next eight a mantissa whose leading
    // 1 is written out. For 44100 the exponent is 16398 and the mantissa 0xAC44 shifted up by 48
    // bits; 16398 - 16383 - 63 is -48, which shifts it back down.
    constexpr int kBias = 16383, kFractionBits = 63;
    // Dropping the bits that a double lacks keeps a rate just below a whole number below it.
    const auto mantissa = static_cast<double>(number.number<uint64_t>(2) & ~uint64_t{0x7FF});
    const double magnitude = std::ldexp(mantissa, (number.u16(0) & 0x7FFF) - kBias - kFractionBits);
    return number.i16(0) < 0 ? -magnitude : magnitude;
}

// Relies on readAiffCommon having put the width in originalFormat and a signed big-endian format
// in place; "NONE" and "twos" leave both as they are. An unknown name leaves its four characters
// in originalFormat instead of the width.
void readAifcCompression(Record compression, FileHeader& header)
{
    const std::string name = compression.text(0, 4);
    const int bits = header.originalFormat;
    if (name == "ALAW" || name == "alaw") {
        header.format = kAlaw;
    } else if (name == "ULAW" || name == "ulaw") {
        header.format = kMulaw;
    } else if (name == "FL32" || name == "fl32") {
        header.format = kBigFloat;
    } else if (name == "fl64") {
        header.format = kBigDouble;
    } else if (name == "raw ") {
        if (bits == 8 || bits == 16)
            header.format = findFormat(SampleLayout::kUnsigned, bits, kBigEndian);
    } else if (name == "sowt") {
        header.format = findFormat(SampleLayout::kSigned, bits, kLittleEndian);
    } else if (name == "ima4") {
        header.format = kUnsupportedFormat;
        header.blockAlign = 34;
        header.originalFormat = 99;
    } else if (name != "NONE" && name != "twos") {
        header.format = kUnsupportedFormat;
        header.originalFormat = compression.code(0);
    }
}

void readAiffCommon(Chunk& chunk, bool compressed, FileHeader& header)
{
    header.channels = chunk.i16(8);
    // The place of the field is kept as well as its value, counted from the start of the file.
    header.form.frameCountField = chunk.position + 10;
    // Samples count all channels: 2 channels of 44100 frames make 88200. The product is taken in
    // 64 bits, so a large frame count does not overflow.
    header.samples = header.channels * chunk.u32(10);
    // Widths are rounded up to whole bytes, since AIFF stores 12-bit samples in 16 bits: (12 + 7)
    // / 8 * 8 is 16.
    header.originalFormat = (chunk.i16(14) + 7) / 8 * 8;
    header.format = findFormat(SampleLayout::kSigned, header.originalFormat, kBigEndian);
    header.rate = saturate(extendedNumber(chunk.at(16)));
    if (!compressed)
        return;
    // The true size is the 18 bytes of the plain fields, 4 of the code, 1 for the length of the
    // name, and the name itself. A name of 14 characters makes 37. The chunk is taken by reference
    // so that the walk sees the mended size; otherwise it would look for the next chunk inside the
    // name.
    if (chunk.size == 18)  // some programs leave the compression fields out of the size
        chunk.size = 23 + chunk.u8(30);
    readAifcCompression(chunk.at(26), header);
}

// Each marker has a 2-byte id, a 4-byte position and a name led by its length. A later MARK chunk
// replaces the markers of an earlier one.
void readAiffMarkers(const Chunk& chunk, FileHeader& header)
{
    header.markers.clear();
    // Counted from the chunk's start, like the offsets. It stops a marker count that is larger
    // than what the chunk or the file can hold.
    const int64_t end = std::min(chunk.end(), chunk.file.size()) - chunk.position;
    int64_t offset = 10;
    for (int left = chunk.u16(8); left > 0 && offset < end; --left) {
        header.markers.push_back({chunk.i16(offset), chunk.i32(offset + 2)});
        // The length byte and the name together fill an even number of bytes, so names of 4 and of
        // 5 characters both take 7 + 5 = 12 bytes with the id and the position.
        offset += 7 + (chunk.u8(offset + 6) | 1);
    }
}

/// The chunks that the sound can do without.
void readAiffExtras(const Chunk& chunk, FileHeader& header)
{
    if (chunk.named("APPL") && chunk.is(8, "CLM ")) {
        header.comment = chunk.range(12);
    } else if (chunk.named("APPL") && (chunk.is(8, "SU7M") || chunk.is(8, "SU7R"))) {
        sfl_print("this is an SU700 ssp file?");
        header.dataLocation = 512;
        header.channels = 1;
    } else if (chunk.named("ANNO") || chunk.named("AUTH") || chunk.named("NAME") ||
               chunk.named("COMT")) {
        auto& slots = header.auxComments;
        // A slot whose range begins at 0 is vacant, as no chunk can lie there. Once all are taken,
        // further texts replace the first.
        const auto vacant = std::ranges::find(slots, 0, &ByteRange::first);
        (vacant != slots.end() ? *vacant : slots[0]) = chunk.range(chunk.named("COMT") ? 16 : 8);
    } else if (chunk.named("INST")) {
        header.baseNote = chunk.u8(8);
        header.baseDetune = chunk.number<int8_t>(9);
        // Each loop is a play mode and the ids of its first and last markers. The ids are kept as
        // they are, because the MARK chunk may come later.
        header.loops = {{{chunk.i16(16), chunk.i16(18), chunk.i16(20)},
                         {chunk.i16(22), chunk.i16(24), chunk.i16(26)}}};
    } else if (chunk.named("MARK")) {
        readAiffMarkers(chunk, header);
    }
}

/// Notes the chunk that holds the samples. One that is still empty has them all behind it.
Walk readDataChunk(const Chunk& chunk, int64_t offsetOfSamples, FileHeader& header)
{
    header.dataLocation = chunk.position + offsetOfSamples;
    header.form.dataSizeField = chunk.position + 4;
    header.form.dataChunkEnd = chunk.end();
    // Walking on from an empty chunk would take the samples themselves for chunk heads.
    return chunk.size == 0 ? Walk::kStop : Walk::kGoOn;
}

void readWaveDetails(const Chunk& chunk, FileHeader& header)
{
    if (chunk.named("fmt ")) {
        header.originalFormat = chunk.u16(8);
        header.channels = chunk.i16(10);
        header.rate = chunk.i32(12);
        header.blockAlign = chunk.i16(20);
        header.bitsPerSample = chunk.i16(22);
        // Uses the tag and the width read just above. Here originalFormat is the tag of the
        // format, not a width as in AIFF.
        header.format = waveFormat(header.originalFormat, header.bitsPerSample, chunk.order);
        // PCM of a width that has no format here, such as 12 bits, is taken as unsigned bytes and
        // not refused.
        if (header.originalFormat == kWavePcm && header.format == kUnsupportedFormat)
            header.format = kUnsignedByte;
    } else if (chunk.named("clm ")) {
        header.comment = chunk.range();
    } else if (chunk.named("LIST") && chunk.is(8, "INFO")) {
        header.auxComments[0] = chunk.range();
    } else if (chunk.named("fact")) {
        // Only noted: read_riff_header derives the sample count from the data chunk.
        header.factSamples = chunk.i32(8);
    } else if (chunk.named("inst")) {
        header.baseNote = chunk.u8(8);
        header.baseDetune = chunk.number<int8_t>(9);
    }
}

bool read_riff_header(Record start, FileHeader& header)
{
    // RIFX is the big-endian form, and the record comes in that order; all else is read as
    // little-endian.
    const Record file = start.is(0, "RIFX") ? start : start.little();
    header.type = kRiffHeader;
    header.typeSpecifier = file.code(8);
    header.distributed = true;
    header.form = {file.order, file.u32(4)};
    // The walk is bounded by the file's length, not by the size that the form claims.
    walkChunks(file.at(12), header.fileLength, [&](const Chunk& chunk) {
        // Only the first data chunk counts; another one falls through to readWaveDetails, which
        // ignores it.
        if (chunk.named("data") && header.dataLocation == 0)
            return readDataChunk(chunk, Chunk::kHeadSize, header);
        readWaveDetails(chunk, header);
        return Walk::kGoOn;
    });
    // Counted after the walk, since the format is unknown until "fmt " has been met, wherever it
    // lies.
    header.samples =
        sfl_bytes_to_samples(header.format, header.form.dataChunkEnd - header.dataLocation);
    return true;
}

constexpr int kIrcamMipsMagic = 0x3A364, kIrcamNextMagic = 0x4A364;

// Takes the word in one byte order only, so read_any_header asks twice, once for each order.
bool isIrcamMagic(int word)
{
    return word == kIrcamVaxMagic || word == kIrcamSunMagic || word == kIrcamMipsMagic ||
           word == kIrcamNextMagic;
}

bool read_ircam_header(Record start, FileHeader& header)
{
    constexpr int kCommentBlock = 2;
    // The magic tells the byte order. Bytes 64 A3 03 00 give 0x3A364 when read as little-endian,
    // so that file is little-endian; 00 04 A3 64 matches neither of the two and is read as
    // big-endian.
    const int magic = start.little().i32(0);
    const Record file =
        magic == kIrcamVaxMagic || magic == kIrcamMipsMagic ? start.little() : start;
    header.type = kIrcamHeader;
    header.typeSpecifier = file.code(0);
    header.dataLocation = kIrcamHeaderSize;
    header.samples = kRestOfFile;
    header.rate = saturate(file.f32(4));
    header.channels = file.i32(8);
    header.originalFormat = file.i32(12);
    // The code gives the encoding and the width; the order comes from the magic. So the table's
    // format is taken apart and looked up again in the file's own order.
    const SampleLayout layout =
        sampleLayout(header.originalFormat == 1 ? kSignedByte
                                                : formatOfCode(kIrcamCodes, header.originalFormat));
    header.format = findFormat(layout.encoding, layout.bytes * 8, file.order);
    if (magic == kIrcamVaxMagic && isFloatFormat(header.format))  // a VAX has floats of its own
        header.format = kUnsupportedFormat;

    for (int offset = 16; offset < kIrcamHeaderSize;) {
        if (offset >= header.fileLength)
            return lostAt("IRCAM header chunks confused", offset);
        const int code = file.i16(offset), size = file.i16(offset + 2);
        if (code == kCommentBlock)
            header.comment = {offset + 4, std::min(offset + size + 3, kIrcamHeaderSize - 1)};
        // A size below 1 must end the loop, or the offset would never advance.
        if (code == kCommentBlock || code < 1 || size < 1)
            break;
        offset += size;
    }
    return true;
}

constexpr int kNistBigEndian = 10, kNistCompressed = 2;

/// The value of a line "key -type value". Any word that begins with s is taken for "shortpack".
int nistValue(const std::string& line, size_t keyEnd)
{
    // In "sample_rate -i 16000" the search starts behind the key, finds the dash, then the blank
    // after "-i", and the rest gives 16000. Without a dash or a blank behind it the value is 0.
    const size_t blank = line.find(' ', line.find('-', keyEnd));
    if (blank == line.npos)
        return 0;
    return line[blank + 1] == 's' ? kNistCompressed : leadingInteger(line.substr(blank));
}

// Single bytes are taken as mu-law. With no width, or one above 4 bytes, the format falls back to
// signed bytes. Compressed sound leaves the format untouched and only marks originalFormat.
void setNistFormat(int bytes, int byteOrder, FileHeader& header)
{
    if (byteOrder == kNistCompressed)
        header.originalFormat = kNistCompressed;
    else if (bytes >= 2 && bytes <= 4)
        header.format = findFormat(SampleLayout::kSigned, bytes * 8,
                                   byteOrder == kNistBigEndian ? kBigEndian : kLittleEndian);
    else
        header.format = bytes == 1 ? kMulaw : kSignedByte;
}

bool read_nist_header(Record file, FileHeader& header)
{
    constexpr int kFirstLine = 16, kLongestLine = 80;
    header.type = kNistHeader;
    header.typeSpecifier = file.code(0);
    header.distributed = true;
    // The second line of the file, 8 bytes long, gives the size of the header, and the sound
    // starts right behind it.
    header.dataLocation = leadingInteger(file.text(8, 8));

    int frames = 0, bytes = 0, byteOrder = kNistBigEndian;
    const int64_t end = std::min<int64_t>(header.dataLocation, kNistHeaderSize);
    for (int64_t offset = kFirstLine; offset < end;) {
        std::string line =
            file.text(offset, std::min<int64_t>(kLongestLine, header.dataLocation - offset));
        // A zero byte ends a line too, which covers padding and bytes beyond the end of the file,
        // as they read as 0.
        line = line.substr(0, line.find_first_of({"\n\0", 2}));
        const std::string key = line.substr(0, line.find(' '));
        // Reached when 80 bytes hold no blank, newline or zero, so this is no list of fields.
        if (key.size() >= kLongestLine) {
            header.type = kRawHeader;
            headerError(kInvalidHeaderType,
                        formatted("invalid NIST header (field length = %zu)?", key.size()));
            return false;
        }
        if (key == "end_head") {
            header.comment = {kFirstLine, offset - 1};
            break;
        }
        const int value = nistValue(line, key.size());
        if (key == "sample_rate")
            header.rate = value;
        else if (key == "channel_count")
            header.channels = value;
        else if (key == "sample_count")
            frames = value;
        else if (key == "sample_byte_format")
            byteOrder = value;
        else if (bytes == 0 && (key == "sample_n_bytes" || key == "sample_sig_bits"))
            bytes = key == "sample_n_bytes" ? value : value / 8;
        // Steps over the newline as well: "channel_count -i 1" has 18 characters and moves 19 on.
        // A line that fills all 80 bytes has had no newline yet, so it moves only 80.
        offset += std::min<int64_t>(std::ssize(line) + 1, kLongestLine);
    }
    setNistFormat(bytes, byteOrder, header);
    // Needs the format that setNistFormat has just chosen. The product is taken in floating point,
    // where large header values cannot overflow an integer, and is then saturated: 1000 frames of
    // 2 channels at 2 bytes, in a 2-byte format, are 2000 samples.
    header.samples = saturate<int64_t>(static_cast<double>(frames) * header.channels * bytes /
                                       sampleLayout(header.format).bytes);
    return true;
}

// Nothing is read from the file: the caller's defaults are taken as they are, and check_header
// still judges them.
bool read_raw_header(RawDefaults raw, FileHeader& header)
{
    header.type = kRawHeader;
    header.rate = raw.rate;
    header.channels = raw.channels;
    header.format = raw.format;
    header.samples = kRestOfFile;
    return true;
}

/// Finds the reader by the file's first bytes.
bool read_any_header(Record file, const std::string& prefix, RawDefaults raw, FileHeader& header)
{
    // Gives true silently when the file is long enough, so that it can stand before a reader with
    // && and report only a short one.
    const auto holds = [&, site = ReportSite()](int bytes, const char* type) {
        return header.fileLength >= bytes ||
               unreadable(prefix + formatted("%s header truncated? read only %d bytes", type,
                                             static_cast<int>(header.fileLength)),
                          site);
    };
    const auto readOtherForm = [&, site = ReportSite()](const char* what) {
        // An empty result means that no reader knows the form; false means that one knew it but
        // found it broken, and then nothing more is printed.
        if (const auto valid = readOtherForms(file, header))
            return *valid;
        sfl_print("%s", site.sign(prefix + "unrecognized " + what + " header").c_str());
        return false;
    };
    if (header.fileLength < 4)
        return read_raw_header(raw, header);
    if (file.is(0, "RIFF") || file.is(0, "RIFX"))
        return holds(12, "RIFF") && (file.is(8, "WAVE") ? read_riff_header(file, header)
                                                        : readOtherForm("\"RIFF\" (i.e. 'wave')"));
    // The length is given because the zero byte belongs to the tag; a bare literal would end
    // before it.
    if (file.is(0, ".snd") || file.is(0, {".sd\0", 4}))
        return holds(24, "NeXT") && read_next_header(file, header);
    // Must come before the general FORM case, which would take these files too. No length check is
    // needed: a match at offset 8 shows that 12 bytes exist.
    if (file.is(0, "FORM") && (file.is(8, "AIFF") || file.is(8, "AIFC"))) {
        header.type = file.is(8, "AIFF") ? kAiffHeader : kAifcHeader;
        return read_aiff_header(file, header);
    }
    if (file.is(0, "FORM"))
        return holds(12, "AIFF") && readOtherForm("\"FORM\" (i.e. AIFF)");
    if (isIrcamMagic(file.i32(0)) || isIrcamMagic(file.little().i32(0)))
        return holds(24, "IRCAM") && read_ircam_header(file, header);
    if (file.is(0, "NIST"))
        return read_nist_header(file, header);
    const auto valid = readOtherHeader(file, header);
    // Only a file that no reader recognises is taken as raw; one that was recognised and found
    // broken stays invalid.
    return valid ? *valid : read_raw_header(raw, header);
}

/// Cuts what the header claims down to what the file has.
void limitToFile(FileHeader& header)
{
    // Sound that is said to start beyond the end of the file leaves 0 bytes, and so no samples.
    const int64_t present = std::max<int64_t>(header.fileLength - header.dataLocation, 0);
    header.samples =
        std::clamp<int64_t>(header.samples, 0, sfl_bytes_to_samples(header.format, present));
    const auto limit = [&](ByteRange& range) {
        // In a file of 100 bytes, a range of 90 to 120 becomes 90 to 99, while one of 110 to 120
        // has nothing left and is emptied.
        range.last = std::min(range.last, header.fileLength - 1);
        if (range.last < range.first)
            range = {};
    };
    limit(header.comment);
    std::ranges::for_each(header.auxComments, limit);
}

// An unsupported format is no failure here: such a header stays valid and the format itself tells
// the caller.
bool check_header(const FileHeader& header, const std::string& prefix)
{
    if (header.channels >= 1 && header.channels <= FileHeader::kMaxChannels && header.rate >= 1 &&
        header.dataLocation >= 0 && header.dataLocation <= INT_MAX)
        return true;
    headerError(kInvalidHeaderType,
                prefix + formatted("invalid %s header (%d channels, rate %d, data at %lld)",
                                   sfl_header_type_name(header.type), header.channels, header.rate,
                                   static_cast<long long>(header.dataLocation)));
    return false;
}

FileHeader read_header(FileBytes& file, const char* name, RawDefaults raw)
{
    const std::string prefix = namePrefix(name);
    FileHeader header;
    header.fileLength = file.size();
    if (file.size() == 0)
        unreadable(prefix + "attempt to read header of an empty file!");
    else if (!file.error())
        header.valid = read_any_header({file}, prefix, raw, header) && check_header(header, prefix);
    // Done for invalid headers too, so that no caller sees counts or ranges beyond the file.
    limitToFile(header);

    // Checked last because bytes that could not be read came back as 0, and a reader may have
    // accepted them. errno is set again before errnoText, as calls in between may have changed it.
    if (file.error()) {
        errno = file.error();
        header.valid = unreadable(prefix + "read header failed: " + errnoText() + "!");
    } else if (!header.valid) {
        errno = EINVAL;
    }
    return header;
}

}  // namespace

// Offsets count from the form's own position, which need not be the start of the file. The format
// is 16-bit big-endian until a COMM chunk says otherwise.
bool read_aiff_header(Record form, FileHeader& header)
{
    constexpr int kFirstChunk = 12;
    header.typeSpecifier = form.code(8);
    header.format = kBigShort;
    header.distributed = true;
    header.form.size = form.u32(4);
    // A form whose size was never filled in would end before its first chunk; the least limit, one
    // byte past that chunk's start, still lets the walk look at it.
    const int64_t limit = form.position + std::max<int64_t>(header.form.size, kFirstChunk + 1);
    const auto end = walkChunks(form.at(kFirstChunk), limit, [&](Chunk& chunk) {
        // The sound starts behind the 8-byte chunk head and two 4-byte fields, plus the offset
        // that the first of them gives.
        if (chunk.named("SSND"))
            return readDataChunk(chunk, 16 + chunk.u32(8), header);
        if (chunk.named("COMM"))
            readAiffCommon(chunk, form.is(8, "AIFC"), header);
        else
            readAiffExtras(chunk, header);
        return Walk::kGoOn;
    });
    if (header.dataLocation > 0)
        return true;  // a file that was cut short still has the sound up to there
    header.samples = 0;
    // Only readDataChunk stops the walk, and it sets dataLocation, so here the walk ran to its own
    // end. Without sound the chunks must reach the limit and overrun the file by one byte at most.
    return (*end >= limit && *end <= header.fileLength + 1) ||
           lostAt("AIFF header chunks confused", *end);
}

}  // namespace headers

// The bytes are viewed, not copied, so they must stay in place during the call.
FileHeader parseFileHeader(std::span<const uint8_t> file, const char* name, RawDefaults raw)
{
    FileBytes bytes(file);
    return headers::read_header(bytes, name, raw);
}

// The descriptor stays open and remains the caller's, as FileBytes does not close it.
FileHeader readFileHeader(int fd, const char* name, RawDefaults raw)
{
    FileBytes bytes(fd);
    return headers::read_header(bytes, name, raw);
}

}  // namespace vornic
