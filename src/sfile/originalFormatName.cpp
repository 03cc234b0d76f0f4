/*
 * Names the format code that a header recorded, for formats that go by a code of the header's own
 * kind. The header type picks the route: NeXT/Sun and RIFF codes are looked up in the two tables
 * through nameOf(), while AIFC codes are handed to storedNumber() with no table. PVF ignores the
 * code and looks at the type specifier kept by the header state, so that state must still belong
 * to the header being asked about. A result of nothing means that there is no name to give.
 */
#include "sfile/byteOrder.h"
#include "sfile/currentHeader.h"

#include <algorithm>

namespace vornic {

namespace {

// The names are string literals, so the pointer stays good for the whole run.
struct CodeName {
    int code;
    const char* name;
};

// clang-format off
constexpr auto kNextNames = std::to_array<CodeName>({
    {0, "unspecified"}, {8, "indirect"}, {9, "nested"}, {10, "dsp_core"}, {11, "dsp_data_8"},
    {12, "dsp_data_16"}, {13, "dsp_data_24"}, {14, "dsp_data_32"}, {16, "display"},
    {17, "mulaw_squelch"}, {18, "emphasized"}, {19, "compressed"}, {20, "compressed_emphasized"},
    {21, "dsp_commands"}, {22, "dsp_commands_samples"}, {23, "adpcm_g721"}, {24, "adpcm_g722"},
    {25, "adpcm_g723"}, {26, "adpcm_g723_5"}, {28, "aes"}, {29, "delat_mulaw_8"},
});

// Not every code is here: 1, 6 and 7, for example, give no name. Names repeat, as "isaudio" for
// 136 and 5121, so a name cannot be turned back into its code. Some end in a blank, which is
// passed on as it stands.
constexpr auto kWaveNames = std::to_array<CodeName>({
    {2, "ADPCM"}, {4, "VSELP"}, {5, "IBM_CVSD"}, {16, "OKI_ADPCM"}, {17, "DVI_ADPCM"},
    {18, "MediaSpace_ADPCM"}, {19, "Sierra_ADPCM"}, {20, "G723_ADPCM"}, {21, "DIGISTD"},
    {22, "DIGIFIX"}, {23, "Dialogic ADPCM"}, {24, "Mediavision ADPCM"}, {25, "HP cu codec"},
    {32, "Yamaha_ADPCM"}, {33, "SONARC"}, {34, "DSPGroup_TrueSpeech"}, {35, "EchoSC1"},
    {36, "AudioFile_AF36"}, {37, "APTX"}, {38, "AudioFile_AF10"}, {39, "prosody 1612"}, {40, "lrc"},
    {48, "Dolby_Ac2"}, {49, "GSM610"}, {50, "MSN audio codec"}, {51, "Antext_ADPCM"},
    {52, "Control_res_vqlpc"}, {53, "DIGIREAL"}, {54, "DIGIADPCM"}, {55, "Control_res_cr10"},
    {56, "NMS_VBXADPCM"}, {57, "oland rdac"}, {58, "echo sc3"}, {59, "Rockwell adpcm"},
    {60, "Rockwell digitalk codec"}, {61, "Xebec"}, {64, "G721_ADPCM"}, {65, "G728 CELP"},
    {66, "MS G723"}, {80, "MPEG"}, {82, "RT24"}, {83, "PAC"}, {85, "Mpeg layer 3"},
    {89, "Lucent G723"}, {96, "Cirrus"}, {97, "ESS Tech pcm"}, {98, "voxware "},
    {99, "canopus atrac"}, {100, "G726"}, {101, "G722"}, {102, "DSAT"}, {103, "DSAT display"},
    {105, "voxware "}, {112, "voxware ac8 "}, {113, "voxware ac10 "}, {114, "voxware ac16"},
    {115, "voxware ac20"}, {116, "voxware rt24"}, {117, "voxware rt29"}, {118, "voxware rt29hw"},
    {119, "voxware vr12 "}, {120, "voxware vr18"}, {121, "voxware tq40"}, {128, "softsound"},
    {129, "voxware tq60 "}, {130, "MS RT24"}, {131, "G729A"}, {132, "MVI_MVI2"}, {133, "DF G726"},
    {134, "DF GSM610"}, {136, "isaudio"}, {137, "onlive"}, {145, "sbc24"}, {146, "dolby ac3 spdif"},
    {151, "zyxel adpcm"}, {152, "philips lpcbb"}, {153, "packed"}, {256, "rhetorex adpcm"},
    {257, "Irat"}, {258, "IBM_alaw?"}, {259, "IBM_ADPCM?"}, {273, "vivo G723"}, {274, "vivo siren"},
    {291, "digital g273"}, {512, "Creative_ADPCM"}, {514, "Creative fastspeech 8"},
    {515, "Creative fastspeech 10"}, {544, "quarterdeck"}, {768, "FM_TOWNS_SND"},
    {1024, "BTV digital"}, {1664, "VME vmpcm"}, {4096, "OLIGSM"}, {4097, "OLIADPCM"},
    {4098, "OLICELP"}, {4099, "OLISBC"}, {4100, "OLIOPR"}, {4352, "LH codec"}, {5120, "proprietary"},
    {5121, "isaudio"}, {5376, "Soundspace musicompression"}, {8192, "DVM"},
});
// clang-format on

std::optional<std::string> nameOf(std::span<const CodeName> names, int code)
{
    // A linear search, so the tables need not be sorted; were a code entered twice, the first
    // entry would win. The result is a copy that the caller owns.
    const auto found = std::ranges::find(names, code, &CodeName::code);
    return found != names.end() ? std::optional<std::string>(found->name) : std::nullopt;
}

}  // namespace

std::optional<std::string> sfl_header_original_format_name(int code, int type)
{
    if (type == kNextHeader)
        return nameOf(kNextNames, code);
    if (type == kRiffHeader)
        return nameOf(kWaveNames, code);
    if (type == kAifcHeader)
        return storedNumber(code, kLittleEndian);
    // A PVF1 header fails this test and ends up without a name.
    if (type == kPvfHeader && sfl_header_type_specifier() == sfl_char_to_uninterpreted_int("PVF2"))
        return "ascii text";
    return std::nullopt;
}

}  // namespace vornic
