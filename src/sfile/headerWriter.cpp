/*
 * Builds sound file headers in memory as byte strings and writes them out. assembleHeader checks
 * type, channels and size, then lets the builder for that type compose the fields through an
 * Assembler, so a refusal is known before anything is written. writeAssembledHeader puts the bytes
 * at the descriptor's position and notes in the current header where the samples begin. In the
 * chunked types the head of the sample chunk has to come last, because the samples follow
 * directly.
 */
#include "sfile/headerWriter.h"

#include "sfile/currentHeader.h"
#include "sfile/fileAccess.h"
#include "sfile/headerCommon.h"
#include "sfile/sampleFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace vornic {

using namespace headers;

namespace {

std::atomic<const AiffLoopInfo*> aiffLoopInfo;

using Assembled = std::optional<std::string>;

/// Appends fields in one byte order.
struct Assembler {
    std::endian order = kBigEndian;
    std::string bytes = {};

    Assembler& text(std::string_view text)
    {
        bytes += text;
        return *this;
    }
    Assembler& u8(int value) { return number(static_cast<uint8_t>(value)); }
    Assembler& u16(int value) { return number(static_cast<uint16_t>(value)); }
    Assembler& u32(int64_t value) { return number(static_cast<uint32_t>(value)); }
    Assembler& chunk(std::string_view id, int64_t size) { return text(id).u32(size); }

    // The width of T is the number of bytes written, which is why the callers above cast first. A
    // detune of -1 goes out as 255.
    template <typename T>
    Assembler& number(T value)
    {
        return text(storedNumber(value, order));
    }

    /// Fills up with zeros, or cuts.
    std::string sized(int64_t size)
    {
        bytes.resize(size);
        return bytes;
    }

    /// Fills in the size of a FORM or RIFF that `dataBytes` will follow.
    std::string form(int64_t dataBytes)
    {
        // The first 8 bytes, the id and this size, are not counted. A WAVE header of 44 bytes
        // before 1000 bytes of samples gives 44 - 8 + 1000 = 1036.
        const int64_t size = std::ssize(bytes) - Chunk::kHeadSize + dataBytes;
        storeNumber<uint32_t>(&bytes[4], static_cast<uint32_t>(size), order);
        return bytes;
    }
};

int bytesPerFrame(const NewHeader& header)
{
    return header.channels * sampleLayout(header.format).bytes;
}

bool among(int format, std::initializer_list<int> formats)
{
    return std::ranges::count(formats, format) > 0;
}

// Takes the first match, so kBigShort gives 3 from kNextCodes and never 18.
std::optional<int> codeOfFormat(std::span<const FormatCode> codes, int format)
{
    const auto found = std::ranges::find(codes, format, &FormatCode::format);
    return found != codes.end() ? std::optional(found->code) : std::nullopt;
}

Assembled refuseFormat(const char* text, int format, ReportSite site = {})
{
    headerError(kUnwritableDataFormat,
                formatted("%s: %d (%s)", text, format, sfl_data_format_name(format)), site);
    return std::nullopt;
}

/// With zeros up to a multiple of four bytes.
std::string paddedComment(const NewHeader& header)
{
    // The size is unsigned, so the negation wraps round and the remainder is the padding: 5 gives
    // 3, and 8 gives 0.
    return std::string(header.comment).append(-header.comment.size() % 4, '\0');
}

Assembled write_next_header(const NewHeader& header)
{
    const auto code = codeOfFormat(kNextCodes, header.format);
    if (!code)
        return refuseFormat("can't write NeXT/Sun data format", header.format);
    // The fixed fields take 24 bytes. Rounding 28 plus the comment's length down to a multiple of
    // 4 leaves one to four zeros behind the text: 3 bytes give 28, and 4 give 32. A greater
    // requested location wins.
    const auto location =
        std::max<int64_t>(header.dataLocation, (28 + std::ssize(header.comment)) / 4 * 4);
    Assembler out;
    out.text(".snd")
        .u32(location)
        .u32(header.dataBytes)
        .u32(*code)
        .u32(header.rate)
        .u32(header.channels);
    return out.text(header.comment).sized(location);
}

/// As an IEEE 754 number of 80 bits.
void addExtended(Assembler& out, int value)
{
    constexpr int kBias = 16383, kSignBit = 0x8000;
    const auto magnitude = static_cast<uint64_t>(std::abs(int64_t{value}));
    // The top set bit gives the exponent, and the shift below moves that bit to position 63. For
    // 44100 the exponent is 15, the first word 16383 + 15 = 0x400E, and the mantissa 0xAC44
    // followed by zeros. The | 1 keeps the exponent at 0 for a value of 0.
    const int exponent = static_cast<int>(std::bit_width(magnitude | 1)) - 1;
    out.u16(value == 0 ? 0 : (kBias + exponent) | (value < 0 ? kSignBit : 0));
    out.number(magnitude << (63 - exponent));
}

const char* aifcCompression(int format)
{
    const SampleLayout layout = sampleLayout(format);
    switch (layout.encoding) {
    case SampleLayout::kMulawCode:
        return "ulaw";
    case SampleLayout::kAlawCode:
        return "alaw";
    case SampleLayout::kUnsigned:
        return "raw ";
    case SampleLayout::kFloating:
        return layout.bytes == 8 ? "fl64" : "fl32";
    default:
        return layout.bytes > 1 && layout.order == kLittleEndian ? "sowt" : "NONE";
    }
}

void addAiffLoops(Assembler& out)
{
    constexpr int kMiddleC = 60, kHighest = 127;
    // Loaded once, so that a change from another thread cannot switch the choice halfway.
    const AiffLoopInfo* given = aiffLoopInfo;
    const AiffLoopInfo info = given ? *given : AiffLoopInfo{};
    if (given) {
        // A count of 2 bytes and four markers of 8, each an id, a position and an empty name: 2 +
        // 4 * 8 = 34.
        out.chunk("MARK", 34).u16(4);
        for (int id = 1;
             int frame : {info.sustainStart, info.sustainEnd, info.releaseStart, info.releaseEnd})
            out.u16(id++).u32(frame).u16(0);
    } else {
        out.chunk("MARK", 2).u16(0);
    }
    out.chunk("INST", 20).u8(info.baseNote != 0 ? info.baseNote : kMiddleC).u8(info.detune);
    out.u8(0).u8(kHighest).u8(1).u8(kHighest).u16(0);  // the notes, the velocities and the gain
    if (given) {
        // Each loop is a play mode, 0 for off and 1 for on, and the ids of its first and last
        // marker in the MARK chunk above.
        out.u16(info.sustainStart != 0 || info.sustainEnd != 0).u16(1).u16(2);
        out.u16(info.releaseStart != 0).u16(3).u16(4);
    } else {
        out.u32(0).u32(0).u32(0);
    }
}

Assembled write_aif_header(const NewHeader& header)
{
    constexpr int64_t kAifcVersion = 0xA2805140;
    // kAnyFormat has to be excluded by hand, because sfl_header_writable says yes to it.
    if (header.format == kAnyFormat || !sfl_header_writable(kAifcHeader, header.format))
        return refuseFormat("can't write AIFF data format", header.format);
    const bool aifc = header.type == kAifcHeader;
    Assembler out;
    out.chunk("FORM", 0).text(aifc ? "AIFC" : "AIFF");
    if (aifc)
        out.chunk("FVER", 4).u32(kAifcVersion);
    // Channels, frames, bits and the 10-byte rate make 18. AIFC adds 10: the compression id, then
    // its name as a length byte, 4 letters and a pad byte.
    out.chunk("COMM", aifc ? 28 : 18)
        .u16(header.channels)
        .u32(header.dataBytes / bytesPerFrame(header));
    out.u16(8 * sampleLayout(header.format).bytes);
    addExtended(out, header.rate);
    if (aifc)
        out.text(aifcCompression(header.format)).u8(4).text(aifcCompression(header.format)).u8(0);
    if (const std::string comment = paddedComment(header); !comment.empty())
        out.chunk("APPL", std::ssize(comment) + 4).text("CLM ").text(comment);
    addAiffLoops(out);
    // The chunk's size includes the two zero words, offset and block size, that come before the
    // samples.
    return out.chunk("SSND", header.dataBytes + 8).u32(0).u32(0).form(header.dataBytes);
}

// kWavePcm may repeat, because the lookup goes from format to tag and the bits field tells the
// widths apart.
constexpr auto kWaveCodes = std::to_array<FormatCode>({{kWaveMulaw, kMulaw},
                                                       {kWaveAlaw, kAlaw},
                                                       {kWavePcm, kUnsignedByte},
                                                       {kWavePcm, kLittleShort},
                                                       {kWavePcm, kLittleInt24},
                                                       {kWavePcm, kLittleInt},
                                                       {kWaveFloat, kLittleFloat}});

Assembled write_riff_header(const NewHeader& header)
{
    const auto tag = codeOfFormat(kWaveCodes, header.format);
    if (!tag)
        return refuseFormat("can't write RIFF data format", header.format);
    Assembler out{kLittleEndian};
    out.chunk("RIFF", 0).text("WAVE");
    out.chunk("fmt ", 16).u16(*tag).u16(header.channels).u32(header.rate);
    // Multiplied in 64 bits, as rate times frame size can exceed an int.
    out.u32(int64_t{header.rate} * bytesPerFrame(header)).u16(bytesPerFrame(header));
    out.u16(8 * sampleLayout(header.format).bytes);
    if (const std::string comment = paddedComment(header); !comment.empty())
        out.chunk("clm ", std::ssize(comment)).text(comment);
    return out.chunk("data", header.dataBytes).form(header.dataBytes);
}

Assembled write_nist_header(const NewHeader& header)
{
    const int bytes = sampleLayout(header.format).bytes;
    // The 1024 in the text has to agree with kNistHeaderSize, up to which zeros fill the rest. The
    // sample count is in frames: 4000 bytes of 16-bit stereo give 1000.
    const std::string text = formatted(
        "NIST_1A\n   1024\nchannel_count -i %d\nsample_rate -i %d\nsample_n_bytes -i %d\n"
        "sample_byte_format -s2 %s\nsample_sig_bits -i %d\nsample_count -i %d\nend_head\n",
        header.channels, header.rate, bytes,
        among(header.format, {kBigShort, kBigInt, kBigInt24}) ? "10" : "01", 8 * bytes,
        static_cast<int>(header.dataBytes / bytesPerFrame(header)));
    return Assembler().text(text).sized(kNistHeaderSize);
}

Assembled write_ircam_header(const NewHeader& header)
{
    // Four words of 4 bytes and the comment block's 4-byte head make the 20. Longer comments are
    // cut to the 1004 bytes that remain.
    constexpr int kCommentBlock = 2, kCommentRoom = kIrcamHeaderSize - 20;
    const auto code = codeOfFormat(kIrcamCodes, header.format);
    if (!code)
        return refuseFormat("IRCAM unsupported sound data format type", header.format);
    Assembler out;
    out.u32(kIrcamSunMagic).number(static_cast<float>(header.rate)).u32(header.channels).u32(*code);
    if (const std::string_view comment = header.comment.substr(0, kCommentRoom); !comment.empty())
        out.u16(kCommentBlock).u16(static_cast<int>(comment.size())).text(comment);
    return out.sized(kIrcamHeaderSize);
}

Assembled write_header(const NewHeader& header, const char* name)
{
    const auto refuse = [&, site = ReportSite()](const std::string& what) -> Assembled {
        headerError(kInvalidHeaderType, namePrefix(name) + "can't write " + what, site);
        return std::nullopt;
    };
    if (header.type == kRawHeader)
        return "";
    if (!sfl_header_writable(header.type, kAnyFormat))
        return refuse(formatted("%s headers", sfl_header_type_name(header.type)));
    // The builders divide by the frame size, so a count of 0 must not get past here.
    if (header.channels < 1 || header.channels > FileHeader::kMaxChannels)
        return refuse(formatted("a header for %d channels", header.channels));
    // Header bytes count in a form's size as well. The 1024 set aside more than cover the fixed
    // chunks, and the comment is added to them, so the form's size stays within kMaxFormSize.
    if (header.dataBytes < 0 ||
        header.dataBytes > kMaxFormSize - kNistHeaderSize - std::ssize(header.comment))
        return refuse(
            formatted("a header for %lld bytes", static_cast<long long>(header.dataBytes)));
    switch (header.type) {
    case kNextHeader:
        return write_next_header(header);
    case kRiffHeader:
        return write_riff_header(header);
    case kNistHeader:
        return write_nist_header(header);
    case kIrcamHeader:
        return write_ircam_header(header);
    default:
        return write_aif_header(header);
    }
}

}  // namespace

std::optional<std::string> assembleHeader(const NewHeader& header, const char* name)
{
    Assembled bytes = write_header(header, name);
    // Set after the reports, so that errno is EINVAL whichever check refused the header.
    if (!bytes)
        errno = EINVAL;
    return bytes;
}

int writeAssembledHeader(int fd, const NewHeader& header, std::string_view bytes)
{
    // The descriptor must stand at the start of the file, since the data location is taken from
    // the header's length alone.
    if (!writeAll(fd, kCurrentPosition, bytes))
        return headerError(kWriteFailed, "write header failed: " + errnoText());
    FileHeader written = currentHeader();
    written.dataLocation = std::ssize(bytes);
    // A raw file has no header to read back, so its description is kept here from the arguments.
    if (header.type == kRawHeader) {
        written.type = kRawHeader;
        written.rate = header.rate;
        written.channels = header.channels;
        written.format = header.format;
        written.samples = sfl_bytes_to_samples(header.format, header.dataBytes);
    }
    setCurrentHeader(written);
    return 0;
}

int sfl_header_write_with_fd_and_name(int fd, int type, int srate, int chans, int loc, int64_t size,
                                      int format, std::string_view comment, const char* name)
{
    const NewHeader header{type, format, srate, chans, comment, sfl_samples_to_bytes(format, size),
                           loc};
    const Assembled bytes = assembleHeader(header, name);
    return bytes ? writeAssembledHeader(fd, header, *bytes) : -1;
}

int sfl_header_write_with_fd(int fd, int type, int srate, int chans, int loc, int64_t size,
                             int format, std::string_view comment)
{
    return sfl_header_write_with_fd_and_name(fd, type, srate, chans, loc, size, format, comment,
                                             nullptr);
}

int sfl_header_write(const char* name, int type, int srate, int chans, int loc, int64_t size,
                     int format, std::string_view comment)
{
    // Creating the file empties it, so a header that would be refused must not get that far.
    if (!assembleHeader(
            {type, format, srate, chans, comment, sfl_samples_to_bytes(format, size), loc}, name))
        return -1;
    return withFile(name, sfl_file_create, "write header", [&](int fd) {
        return sfl_header_write_with_fd(fd, type, srate, chans, loc, size, format, comment);
    });
}

bool sfl_header_writable(int type, int format)
{
    const bool any = format == kAnyFormat;
    switch (type) {
    case kRawHeader:
        return true;
    case kNextHeader:
        return any || codeOfFormat(kNextCodes, format);
    case kRiffHeader:
        return any || codeOfFormat(kWaveCodes, format);
    case kIrcamHeader:
        return any || codeOfFormat(kIrcamCodes, format);
    case kAiffHeader:
        return any || among(format, {kSignedByte, kBigShort, kBigInt24, kBigInt});
    case kAifcHeader:
        // This is a range over the constants' values, so a format inserted between these two would
        // be accepted at once.
        return any || (format >= kBigShort && format <= kLittleInt) ||
               among(format, {kBigUnsignedShort, kLittleInt24});
    case kNistHeader:
        return sfl_header_writable(kAiffHeader, format) ||
               among(format, {kLittleShort, kLittleInt24, kLittleInt});
    default:
        return false;
    }
}

// Only the pointer is kept, so the object must stay alive while AIFF or AIFC headers are written,
// or until another call replaces it. Null goes back to headers without loops.
void sfl_header_set_aiff_loop_info(const AiffLoopInfo* info)
{
    aiffLoopInfo = info;
}

}  // namespace vornic
