// Every score function, in the order of registration.
#include "api/registration.h"

#include "base/Option.h"
#include "dsp/procedural/amplitude.h"
#include "dsp/procedural/pitch.h"
#include "engine/FunctionTable.h"
#include "engine/InputTable.h"
#include "engine/InstrumentList.h"
#include "engine/Vornic.h"
#include "engine/busConfig.h"
#include "engine/rtoutput.h"
#include "functions/arithmetic.h"
#include "functions/arrays.h"
#include "functions/classic/editing.h"
#include "functions/classic/sampfunc.h"
#include "functions/classic/slotInfo.h"
#include "functions/classic/slots.h"
#include "functions/envelopes.h"
#include "functions/fields/fieldFunctions.h"
#include "functions/gens/dataFiles.h"
#include "functions/gens/genFunctions.h"
#include "functions/gens/makegen.h"
#include "functions/info/fileInfo.h"
#include "functions/info/pvocData.h"
#include "functions/pitch.h"
#include "functions/pitchAnalysis.h"
#include "functions/randomNumbers.h"
#include "functions/tables/maketable.h"
#include "functions/tables/tableFunctions.h"
#include "functions/tempo.h"
#include "functions/tuning.h"
#include "functions/utility.h"
#include "instruments/filters/elliptic.h"
#include "instruments/lpc/DataSet.h"
#include "instruments/resonators/ResonatorBank.h"
#include "instruments/rooms/roomFunctions.h"
#include "instruments/spectral/PVOCfilters.h"
#include "zizo/parser.h"

namespace vornic {
namespace {

// clang-format off
const std::initializer_list<ScoreFunction> kEngineFunctions = {
    {"rtsetparams", rtsetparams},
    {"set_option", set_option},
    {"bus_config", bus_config},
    {"rtinput", rtinput},
    {"rtoutput", rtoutput},
    {"rtoffset", rtoffset},
    {"CHANS", legacy<input_chans>},
    {"DUR", legacy<input_dur>},
    {"SR", legacy<input_sr>},
    {"PEAK", legacy<input_peak>},
    {"LEFT_PEAK", legacy<left_peak>},
    {"RIGHT_PEAK", legacy<right_peak>},
};

// Each row ties the name a score uses to a C++ function, and the two need not match: "tb" runs
// time_beat and "mul" runs opmul, so a function can be renamed as long as its string stays. Take
// care with the peaks: "left_peak" runs m_left, while the function called left_peak belongs to
// "LEFT_PEAK" in kEngineFunctions. "sr", "chans", "dur" and "peak" likewise differ from engine
// names in case alone and have other targets, so the two spellings must stay distinct. No name
// occurs twice in the three lists; a repeat would give one name two targets.
const std::initializer_list<ScoreFunction> kGeneralFunctions = {
    {"maketable", maketable},
    {"tablelen", tablelen},
    {"tablemin", tablemin},
    {"tablemax", tablemax},
    {"tablemean", tablemean},
    {"copytable", copytable},
    {"samptable", samptable},
    {"dumptable", dumptable},
    {"plottable", plottable},
    {"pvinput", pvinput},
    {"pvgetbincount", pvgetbincount},
    {"pvgetframerate", pvgetframerate},
    {"mul", opmul},
    {"add", opadd},
    {"div", opdiv},
    {"sub", opsub},
    {"modtable", modtable},
    {"makeconnection", makeconnection},
    {"makeLFO", makeLFO},
    {"makerandom", makerandom},
    {"makefilter", makefilter},
    {"makeconverter", makeconverter},
    {"makemonitor", makemonitor},
    {"makeinstrument", makeinstrument},
    {"pvgetframe", pvgetframe},
    {"pvgetbin", pvgetbin},
    {"filedur", filedur},
    {"filechans", filechans},
    {"filesr", filesr},
    {"filepeak", filepeak},
    {"filerms", filerms},
    {"filedc", filedc},
    {"bus_exists", bus_exists},
    {"bus_link", bus_link},
    {"getPFval", getPFval},
    {"stringtofloat", stringtofloat},
    {"makegen", m_makegen},
    {"open", legacy<m_open>},
    {"peakoff", legacy<peak_off>},
    {"punch", legacy<punch_on>},
    {"sfclean", legacy<m_clean>},
    {"sfprint", legacy<sfprint>},
    {"system", legacy<m_system>},
    {"sfcopy", legacy<sfcopy>},
    {"input", legacy<m_input>},
    {"output", legacy<m_output>},
    {"cpspch", ofSingle<cpspch>},
    {"pchcps", ofSingle<pchcps>},
    {"pchoct", ofSingle<pchoct>},
    {"octpch", ofSingle<octpch>},
    {"octlet", legacy<m_octlet>},
    {"cpslet", legacy<m_cpslet>},
    {"pchlet", legacy<m_pchlet>},
    {"pchadd", legacy<m_pchadd>},
    {"dbamp", ofSingle<dbamp>},
    {"octcps", ofSingle<octcps>},
    {"cpsoct", ofSingle<cpsoct>},
    {"random", legacy<m_random>},
    {"rand", legacy<m_rand>},
    {"srand", legacy<m_srand>},
    {"fplot", legacy<fplot>},
    {"fdump", legacy<fdump>},
    {"tb", legacy<time_beat>},
    {"bt", legacy<beat_time>},
    {"tbase", legacy<m_tbase>},
    {"tempo", legacy<m_tempo>},
    {"trunc", legacy<m_trunc>},
    {"ampdb", ofSingle<ampdb>},
    {"boost", ofSingle<boost>},
    {"resetamp", legacy<resetamp>},
    {"sr", legacy<m_sr>},
    {"chans", legacy<m_chans>},
    {"class", legacy<m_class>},
    {"dur", legacy<m_dur>},
    {"peak", legacy<m_peak>},
    {"left_peak", legacy<m_left>},
    {"right_peak", legacy<m_right>},
    {"load_array", legacy<m_load_array>},
    {"get_array", legacy<m_get_array>},
    {"get_sum", legacy<m_get_sum>},
    {"mod", legacy<m_mod>},
    {"put_array", legacy<m_put_array>},
    {"get_size", legacy<m_get_size>},
    {"max", legacy<m_max>},
    {"min", legacy<m_min>},
    {"exit", legacy<m_exit>},
    {"info", legacy<m_info>},
    {"infile", legacy<infile>},
    {"sampfunc", legacy<m_sampfunc>},
    {"sampfunci", legacy<m_sampfunci>},
    {"getpch", legacy<m_getpch>},
    {"getamp", legacy<m_getamp>},
    {"stringify", legacy<m_stringify>},
    {"log", legacy<m_log>},
    {"ln", legacy<m_ln>},
    {"pow", legacy<m_pow>},
    {"sqrt", legacy<m_sqrt>},
    {"round", legacy<m_round>},
    {"print", legacy<m_print>},
    {"wrap", legacy<m_wrap>},
    {"fwrap", legacy<m_fwrap>},
    {"abs", legacy<m_abs>},
    {"f_arg", legacy<noScriptArgument>},
    {"i_arg", legacy<noScriptArgument>},
    {"s_arg", legacy<noScriptArgument>},
    {"n_arg", legacy<noScriptArgument>},
    {"print_on", legacy<m_print_on>},
    {"print_off", legacy<m_print_off>},
    {"get_spray", legacy<m_get_spray>},
    {"spray_init", legacy<m_spray_init>},
    {"pchmidi", ofSingle<pchmidi>},
    {"midipch", ofSingle<midipch>},
    {"cpsmidi", ofSingle<cpsmidi>},
    {"midicps", ofSingle<midicps>},
    {"octmidi", ofSingle<octmidi>},
    {"midioct", ofSingle<midioct>},
    {"setline_size", legacy<m_setline_size>},
    {"setline", legacy<m_setline>},
    {"reset", legacy<m_reset>},
    {"control_rate", legacy<m_control_rate>},
    {"load", m_load},
    {"translen", translen},
    {"pickrand", pickrand},
    {"pickwrand", pickwrand},
    {"get_time", get_time},
    {"irand", legacy<m_irand>},
    {"trand", legacy<m_trand>},
    {"chance", legacy<m_chance>},
    {"setexp", legacy<m_setexp>},
    {"addgens", legacy<addgens>},
    {"multgens", legacy<multgens>},
    {"copygen", legacy<copygen>},
    {"offsetgen", legacy<offsetgen>},
    {"scalegen", legacy<scalegen>},
    {"invertgen", legacy<invertgen>},
    {"reversegen", legacy<reversegen>},
    {"shiftgen", legacy<shiftgen>},
    {"quantizegen", legacy<quantizegen>},
    {"zizo_memflush", m_memflush},
};

// A wrapper takes its target as a template argument, so the binding is fixed at compile time and a
// misspelt function fails to build. The five inScale<> rows differ in nothing but the scale they
// name: another tuning of that kind needs a scale and a row, while "eqtemp" and "myscale" go
// through legacy<> to functions of their own. An unwrapped row such as "dataset" passes the
// function itself, which must therefore have a type that ScoreFunction accepts. Here too the
// string may differ from the target: "autocorrect" runs use_autocorrect and "setup" runs
// IIR_setup.
const std::initializer_list<ScoreFunction> kFamilyFunctions = {
    {"setup", legacy<IIR_setup>},
    {"lpcstuff", lpcstuff},
    {"dataset", dataset},
    {"freset", freset},
    {"setdev", setdev},
    {"setdevfactor", setdevfactor},
    {"set_thresh", set_thresh},
    {"set_hnfactor", set_hnfactor},
    {"autocorrect", use_autocorrect},
    {"oldmatrix", legacy<m_oldmatrix>},
    {"matrix", legacy<m_matrix>},
    {"mikes", legacy<m_mikes>},
    {"mikes_off", legacy<m_mikes_off>},
    {"space", legacy<m_space>},
    {"param", legacy<m_param>},
    {"cparam", legacy<m_cparam>},
    {"path", legacy<m_path>},
    {"cpath", legacy<m_cpath>},
    {"threshold", legacy<m_threshold>},
    {"set_filter", set_filter},
    {"ellset", legacy<ellset>},
    {"timeset", legacy<timeset>},
    {"roomset", legacy<roomset>},
    {"sin", legacy<m_sin>},
    {"cos", legacy<m_cos>},
    {"lowrand", legacy<m_lowrand>},
    {"highrand", legacy<m_highrand>},
    {"trirand", legacy<m_trirand>},
    {"gaussrand", legacy<m_gaussrand>},
    {"prob", legacy<m_prob>},
    {"constrain", legacy<m_constrain>},
    {"map", legacy<m_map>},
    {"diapason", legacy<m_diapason>},
    {"partch", inScale<partchScale>},
    {"young", inScale<youngScale>},
    {"just", inScale<justScale>},
    {"pythag", inScale<pythagScale>},
    {"meantone", inScale<meanScale>},
    {"eqtemp", legacy<m_eqtemp>},
    {"create_scale", legacy<m_create_scale>},
    {"myscale", legacy<m_myscale>},
};
// clang-format on

}  // namespace

// Can be called alone by a start-up that wants the engine's functions without the general ones.
// ug_intro() already makes this call, so a start-up that used both would hand kEngineFunctions to
// addFunctions() twice.
void rt_ug_intro()
{
    // A const list at namespace scope keeps its array for the whole run, and the names are
    // literals, so the rows outlive their registration.
    addFunctions(kEngineFunctions);
}

// Does not cover kFamilyFunctions: after this call alone "maketable" has been handed to the
// registry, but "create_scale" and "matrix" have not.
void ug_intro()
{
    // The engine's twelve rows go in first, so "rtsetparams" is the first function handed over and
    // "maketable" the thirteenth. Swapping the two calls would change the position of every row in
    // both lists.
    rt_ug_intro();
    addFunctions(kGeneralFunctions);
}

// Calls neither of the functions above, so the full set needs this as well as ug_intro(). It holds
// more than set-up functions: "sin", "cos" and random distributions such as "gaussrand" are
// entered here too, and a start-up that leaves it out does not register them.
void profile()
{
    addFunctions(kFamilyFunctions);
}

}  // namespace vornic
