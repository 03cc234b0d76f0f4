// The codes for the kinds of sound-file header and of stored sample. Both travel as plain ints.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace vornic {

enum HeaderType : int {
    kNoHeaderRead = -1,
    kNextHeader = 0,  ///< NeXT/Sun
    kAifcHeader = 1,
    kRiffHeader = 2,  ///< WAVE
    kBicsfHeader,
    kNistHeader,
    kInrsHeader,
    kEspsHeader,
    kSvxHeader,
    kVocHeader,
    kSndtHeader,
    kRawHeader = 10,  ///< no header at all
    kSmpHeader,
    kSoundDesigner2Header,
    kAvrHeader,
    kIrcamHeader = 14,
    kSoundDesigner1Header,
    kSppackHeader,
    kMus10Header,
    kHcomHeader,
    kPsionHeader,
    kMaudHeader,
    kIeeeTextHeader,
    kDeskMateHeader,
    kDeskMate2500Header,
    kMatlabHeader,
    kAdcHeader,
    kSoundEditHeader,
    kSoundEdit16Header,
    kDvsmHeader,
    kMidiHeader,
    kEsignalHeader,
    kSoundFontHeader,
    kGravisHeader,
    kComdiscoHeader,
    kGoldwaveHeader,
    kSrfsHeader,
    kMidiSampleDumpHeader,
    kDiamondWareHeader,
    kRealAudioHeader,
    kAdfHeader,
    kSbStudioHeader,
    kDelusionHeader,
    kFarandoleHeader,
    kSampleDumpHeader,
    kUltratrackerHeader,
    kSy85Header,
    kTx16Header,
    kDigiplayerHeader,
    kCovoxHeader,
    kDigitrackerHeader,
    kAviHeader,
    kOmfHeader,
    kQuicktimeHeader,
    kAsfHeader,
    kSy99Header,
    kKurzweilHeader,
    kAiffHeader = 56,
    kParisHeader,
    kCslHeader,
    kSnackHeader,
    kPvfHeader,
};

enum DataFormat : int {
    kUnsupportedFormat = -1,
    kNoSound = 0,
    kBigShort = 1,
    kMulaw = 2,
    kSignedByte = 3,
    kBigFloat = 4,
    kBigInt = 5,
    kAlaw = 6,
    kUnsignedByte = 7,
    kBigInt24 = 8,
    kBigDouble = 9,
    kLittleShort = 10,
    kLittleInt = 11,
    kLittleFloat = 12,
    kLittleDouble = 13,
    kBigUnsignedShort = 14,
    kLittleUnsignedShort = 15,
    kLittleInt24 = 16,
    kBigNormalizedInt = 17,
    kLittleNormalizedInt = 18,
    kLittleInt12 = 19,  ///< has a name but no conversion
};

/// How one sample of a data format is stored.
struct SampleLayout {
    enum Encoding { kNone, kSigned, kUnsigned, kFloating, kMulawCode, kAlawCode };

    const char* name;
    int bytes;
    Encoding encoding;
    std::endian order = std::endian::little;
};

/// By data format, from kUnsupportedFormat on.
inline constexpr std::array<SampleLayout, 21> kSampleLayouts{{
    {"unsupported", 1, SampleLayout::kNone},
    {"no_snd", 1, SampleLayout::kNone},
    {"big endian short (16 bits)", 2, SampleLayout::kSigned, std::endian::big},
    {"mulaw (8 bits)", 1, SampleLayout::kMulawCode},
    {"signed byte (8 bits)", 1, SampleLayout::kSigned},
    {"big endian float (32 bits)", 4, SampleLayout::kFloating, std::endian::big},
    {"big endian int (32 bits)", 4, SampleLayout::kSigned, std::endian::big},
    {"alaw (8 bits)", 1, SampleLayout::kAlawCode},
    {"unsigned byte (8 bits)", 1, SampleLayout::kUnsigned},
    {"big endian int (24 bits)", 3, SampleLayout::kSigned, std::endian::big},
    {"big endian double (64 bits)", 8, SampleLayout::kFloating, std::endian::big},
    {"little endian short (16 bits)", 2, SampleLayout::kSigned},
    {"little endian int (32 bits)", 4, SampleLayout::kSigned},
    {"little endian float (32 bits)", 4, SampleLayout::kFloating},
    {"little endian double (64 bits)", 8, SampleLayout::kFloating},
    {"unsigned big endian short (16 bits)", 2, SampleLayout::kUnsigned, std::endian::big},
    {"unsigned little endian short (16 bits)", 2, SampleLayout::kUnsigned},
    {"little endian int (24 bits)", 3, SampleLayout::kSigned},
    {"normalized big endian int (32 bits)", 4, SampleLayout::kSigned, std::endian::big},
    {"normalized little endian int (32 bits)", 4, SampleLayout::kSigned},
    {"little endian int (12 bits)", 1, SampleLayout::kNone},
}};

/// Takes any int.
constexpr SampleLayout sampleLayout(int format)
{
    if (format < kUnsupportedFormat || format > kLittleInt12)
        return {"unknown", 1, SampleLayout::kNone};
    return kSampleLayouts[format - kUnsupportedFormat];
}

/// 32-bit floats, in either byte order.
constexpr bool isFloatFormat(int format)
{
    return format == kBigFloat || format == kLittleFloat;
}

constexpr bool isBigEndianFormat(int format)
{
    return sampleLayout(format).order == std::endian::big;
}

/// The formats that the engine plays and records: 16-, 24- and 32-bit integers, and floats.
constexpr bool isPlayableFormat(int format)
{
    return format == kBigShort || format == kLittleShort || format == kBigInt24 ||
           format == kLittleInt24 || format == kBigInt || format == kLittleInt ||
           isFloatFormat(format);
}

/// The header types that output files may have, and that we edit in existing files.
constexpr bool WRITEABLE_HEADER_TYPE(int type)
{
    return type == kNextHeader || type == kAifcHeader || type == kRiffHeader ||
           type == kRawHeader || type == kIrcamHeader || type == kAiffHeader;
}

/// "unknown" for a number that is no header type.
const char* sfl_header_type_name(int type);

constexpr const char* sfl_data_format_name(int format)
{
    return sampleLayout(format).name;
}

/// 1 for a format that cannot be converted.
constexpr int sfl_data_format_to_bytes_per_sample(int format)
{
    return sampleLayout(format).bytes;
}

constexpr int64_t sfl_samples_to_bytes(int format, int64_t samples)
{
    return samples * sampleLayout(format).bytes;
}

constexpr int64_t sfl_bytes_to_samples(int format, int64_t bytes)
{
    return bytes / sampleLayout(format).bytes;
}

}  // namespace vornic
