#include "sfile/formats.h"

namespace vornic {

const char* sfl_header_type_name(int type)
{
    // clang-format off
    static constexpr std::array kNames{
        "Sun", "AIFC", "RIFF", "BICSF", "NIST", "INRS", "ESPS", "SVX8", "VOC", "SNDT",
        "raw (no header)", "SMP", "Sound Designer 2", "AVR", "IRCAM", "Sound Designer 1", "SPPACK",
        "Mus10", "HCOM", "PSION", "MAUD", "IEEE text", "DeskMate", "DeskMate_2500", "Matlab",
        "ADC/OGI", "SoundEdit", "SoundEdit 16", "DVSM", "MIDI", "Esignal", "SoundFont",
        "Gravis Ultrasound patch", "Comdisco SPW signal", "Goldwave sample", "SRFS",
        "MIDI sample dump", "DiamondWare", "RealAudio", "CSRE adf", "SBStudioII", "Delusion",
        "Farandole", "Sample dump", "Ultratracker", "Sy-85", "TX-16", "Digiplayer ST3", "Covox V8",
        "Digitracker SPL", "AVI", "OMF", "Quicktime", "asf", "Sy-99", "Kurzweil 2000", "AIFF",
        "Ensoniq Paris", "CSL", "snack SMP", "Portable Voice Format"};
    // clang-format on
    static_assert(kNames.size() == kPvfHeader + 1);
    return type >= 0 && type <= kPvfHeader ? kNames[type] : "unknown";
}

}  // namespace vornic
