// Parses arbitrary text. A score may loop for ever or fill memory, so neither counts as a fault:
//
//     score_fuzzer -fork=1 -ignore_timeouts=1 -ignore_ooms=1 -timeout=2 -dict=fuzz/score.dict
//                  new_corpus fuzz/corpus/score
#include "base/messages.h"
#include "engine/FunctionTable.h"
#include "zizo/parser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace vornic;

namespace {

/// These run programs, write files or end the process. A score can compute a name, so they are
/// taken out of the engine rather than out of the text.
constexpr const char* kOutOfReach[] = {
    "system", "exit",     "set_option", "plottable",   "dumptable", "fplot",   "fdump",
    "open",   "rtoutput", "output",     "makemonitor", "punch",     "sfclean", "sfcopy",
};

void startEngine()
{
    for (const char* name : kOutOfReach)  // the first function of a name keeps it
        addFunctions({{name, +[](Args) { return 0.0; }}});
    Vornic_init();
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT, 2);
    Vornic_setparams(44100, 2, 64, 0, 0);
}

int parse(std::string_view score)
{
    return Vornic_parseScore(score.data(), static_cast<int>(score.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    [[maybe_unused]] static const bool started = (startEngine(), true);
    Vornic_setPrintLevel(kPrintAll);

    // The second time round, the score meets its own variables and functions.
    const std::string_view score(reinterpret_cast<const char*>(data), size);
    if (parse(score) == 0)
        parse(score);
    destroy_parser();

    float output[2 * 64];
    Vornic_flushScore();
    Vornic_runAudio(nullptr, output, 64);
    clear_print();

    if (parse("x = {1, 2} if x[1] != 2 error('broken') zizo_memflush()") != 0)
        std::abort();
    return 0;
}
