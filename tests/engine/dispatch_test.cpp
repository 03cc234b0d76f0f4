// Calls by name: score functions in their forms, and instruments that become notes.
#include "base/LiveString.h"
#include "base/Option.h"
#include "engine/CallSite.h"
#include "engine/FunctionTable.h"
#include "engine/InstrumentList.h"
#include "engine/Vornic.h"
#include "engine/dso.h"
#include "support/Host.h"
#include "support/measure.h"
#include "support/scores.h"

#include <gmock/gmock.h>

#include <vector>

namespace vornic::test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// What an older-form function was handed, the first four places of each array.
struct Seen {
    int count = -1;
    std::vector<float> p;
    std::vector<double> pp;
    std::string second;  // the string of the second argument, which lives only during the call
} seen;

double older(float p[], int n, double pp[])
{
    const char* const second = numberToString(pp[1]);
    seen = {n, {p, p + 4}, {pp, pp + 4}, second ? second : "(none)"};
    return 7;
}

double newer(Args)
{
    return 0;
}

double other(float[], int, double[])
{
    return 8;
}

TEST(Dispatch, OlderFormsGetNumbersAndStringAddresses)
{
    Host host;
    addLegacyfunc("older", older);
    addLegacyfunc("older", other);
    EXPECT_THAT(host.messages(), HasSubstr("Function 'older' already introduced"));

    Arg result;
    const Arg args[] = {3.0, "text"};
    ASSERT_EQ(Vornic::dispatch("older", args, result), 0);
    EXPECT_EQ(result.number(), 7);
    EXPECT_EQ(seen.count, 2);
    EXPECT_EQ(seen.p, (std::vector<float>{3, 0, 0, 0}));
    EXPECT_EQ(seen.pp[0], 3);
    EXPECT_EQ(seen.second, "text");
    EXPECT_EQ(seen.pp[2], 0);

    seen = {};
    const Arg list[] = {Array{1, 2}};
    EXPECT_EQ(Vornic::dispatch("older", list, result), VORNIC_PARAM_ERROR);
    EXPECT_EQ(seen.count, -1);
    EXPECT_THAT(host.messages(), HasSubstr("older: arguments must be numbers or strings."));
}

TEST(Dispatch, FindsANameThatWasIntroducedAfterItWasSoughtInVain)
{
    Host host;
    Arg result;
    const Arg args[] = {1.0};
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(Vornic::dispatch("later", args, result), VORNIC_NOT_FOUND);
    addLegacyfunc("later", other);
    ASSERT_EQ(Vornic::dispatch("later", args, result), 0);
    EXPECT_EQ(result.number(), 8);
    freefuncs();
    EXPECT_EQ(Vornic::dispatch("later", args, result), VORNIC_NOT_FOUND);
}

TEST(Dispatch, FindsAnInstrumentCalledAgainAnewAfterAnyChangeOfTheNames)
{
    Host host;
    Arg result;
    const Arg args[] = {0.0, 0.01, 1000.0, 440.0};
    const auto makesANote = [&](const char* name) {
        result = Arg();
        return Vornic::dispatch(name, args, result) == VORNIC_SUCCESS && noteOf(result.handle());
    };
    char name[] = "WAVETABLE";
    EXPECT_TRUE(makesANote(name));
    EXPECT_TRUE(makesANote("WAVETABLE"));  // the same name at another address
    // Another name in the same place.
    name[8] = 'X';
    EXPECT_EQ(Vornic::dispatch(name, args, result), VORNIC_NOT_FOUND);
    name[8] = 'E';
    EXPECT_TRUE(makesANote(name));
    // A function of the name comes before the instrument, and the instrument after it again.
    addLegacyfunc("WAVETABLE", other);
    ASSERT_EQ(Vornic::dispatch(name, args, result), 0);
    EXPECT_EQ(result.number(), 8);
    freefuncs();
    EXPECT_TRUE(makesANote(name));
    clearRtInstList();
    EXPECT_EQ(Vornic::dispatch(name, args, result), VORNIC_NOT_FOUND);
}

TEST(Dispatch, ACallSiteFindsItsInstrumentAnewAfterAnyChangeOfTheNames)
{
    // A site keeps what its name found, beside what the last call without a site found.
    Host host;
    Arg result;
    const Arg args[] = {0.0, 0.01, 1000.0, 440.0};
    CallSite site, another;
    const auto call = [&](CallSite* from) {
        result = Arg();
        return Vornic::dispatch("WAVETABLE", args, &result, from);
    };
    const auto makesANote = [&](CallSite* from) {
        return call(from) == VORNIC_SUCCESS && noteOf(result.handle());
    };
    for (int round = 0; round < 2; ++round)
        EXPECT_TRUE(makesANote(&site)) << round;
    EXPECT_EQ(Vornic::dispatch("WAVETABLEX", args, result), VORNIC_NOT_FOUND);
    EXPECT_TRUE(makesANote(&site));
    // A function of the name comes before the instrument, at every site, and after it the
    // instrument again.
    addLegacyfunc("WAVETABLE", other);
    for (CallSite* from : {&site, &another, static_cast<CallSite*>(nullptr)}) {
        ASSERT_EQ(call(from), 0);
        EXPECT_EQ(result.number(), 8);
    }
    freefuncs();
    EXPECT_TRUE(makesANote(&site));
    EXPECT_TRUE(makesANote(&another));
    clearRtInstList();
    for (CallSite* from : {&site, &another})
        EXPECT_EQ(call(from), VORNIC_NOT_FOUND);
}

TEST(Dispatch, ACallWhoseAnswerNobodyReadsStillDoesAllItsWork)
{
    // A note made as a statement is given no handle, and one kept in a variable is; both play
    // their level, at half of it on each side, over their frames.
    for (const char* kept : {"", "n = "}) {
        Host host;
        const Sound sound = host.play(kept + level(100, 1000, 8));
        const std::vector<int> sounding = indicesAbove(sound[0]);
        ASSERT_EQ(sounding.size(), 1000) << kept;
        EXPECT_EQ(sounding.front(), 100) << kept;
        EXPECT_EQ(peak(sound[1]), 4) << kept;
    }
    // A function called with no answer wanted runs, and a name that nothing has is told so.
    Host host;
    const Arg args[] = {0.0, 0.5, 1000.0, 440.0};
    addLegacyfunc("older", older);
    seen = {};
    EXPECT_EQ(Vornic::dispatch("older", args, nullptr), VORNIC_SUCCESS);
    EXPECT_EQ(seen.count, 4);
    EXPECT_EQ(Vornic::dispatch("nothing", args, nullptr), VORNIC_NOT_FOUND);
    EXPECT_THAT(host.messages(), HasSubstr("\"nothing\" is an undefined function"));
    freefuncs();
}

TEST(Dispatch, PrintsACallFromLevelFive)
{
    Host host;
    addFunctions({{"newer", newer}});
    Arg result;
    const Arg args[] = {1.5, "a", Array{1, 2, 3}};
    Option::_print = 4;
    Vornic::dispatch("newer", args, result);
    EXPECT_EQ(host.messages(), "");
    Option::_print = 5;
    Vornic::dispatch("newer", args, result);
    EXPECT_EQ(host.messages(), "============================\nnewer:  1.5 \"a\" [1,...,3] \n");
    Option::_print = 3;
    EXPECT_EQ(Vornic::dispatch("nothing", args, result), VORNIC_NOT_FOUND);
    EXPECT_EQ(host.messages(), "");
}

TEST(NoteCreation, ReportsEveryUnusableArgument)
{
    Host host;
    Arg result;
    const Arg args[] = {0.0, 1.0, Handle(), Arg(), 440.0};
    EXPECT_EQ(Vornic::dispatch("WAVETABLE", args, result), VORNIC_PARAM_ERROR);
    const std::string said = host.messages();
    EXPECT_THAT(said, HasSubstr("[WAVETABLE]:  arg 2: NULL handle!"));
    EXPECT_THAT(said, HasSubstr("[WAVETABLE]:  arg 3: Illegal argument type!"));
    EXPECT_EQ(result.handle(), nullptr);
}

TEST(MakeInstrument, WantsANameAndThreeFields)
{
    Host host;
    const char* const noName = nullptr;
    for (const std::vector<Arg>& args :
         {std::vector<Arg>{"WAVETABLE", 0.0, 1.0}, std::vector<Arg>{noName, 0.0, 1.0, 1000.0}}) {
        EXPECT_EQ(makeinstrument(args), nullptr);
        EXPECT_THAT(host.messages(), HasSubstr("Usage: makeinstrument(\"INSTRUMENTNAME\""));
    }
    const std::vector<Arg> good = {"WAVETABLE", 0.0, 1.0, 1000.0, 440.0};
    const Handle note = makeinstrument(good);
    ASSERT_NE(noteOf(note.get()), nullptr);
    EXPECT_EQ(mixerr, kNoMixError);
    EXPECT_EQ(makeinstrument(std::vector<Arg>{"WAVETABLE", 0.0, 1.0, Handle()}), nullptr);
    EXPECT_EQ(mixerr, kInitFailed);
}

TEST(MakeInstrument, BeforeTheAudioIsSetLeavesTheListsErrorAlone)
{
    Vornic_init();
    mixerr = kNoMixError;
    EXPECT_EQ(makeinstrument(std::vector<Arg>{"WAVETABLE", 0.0, 1.0, 1000.0}), nullptr);
    EXPECT_EQ(mixerr, kNoMixError);
    Vornic_destroy();
}

TEST(InstrumentList, ExplainsItsErrorWithOrWithoutAName)
{
    mixerr = kNameDefined;
    for (const char* name : {"MIX", "", static_cast<const char*>(nullptr)}) {
        testing::internal::CaptureStderr();
        merror(name);
        const std::string prefix = name && *name ? std::string(name) + ": " : "";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), prefix + "This name already defined\n");
    }
}

TEST(Libraries, ADirectoryNameTooLongIsNotLookedIn)
{
    Host host;
    registerDSOs(std::string(1024, 'd') + ":/nowhere");
    EXPECT_THAT(host.messages(), HasSubstr("library path is too long"));
    registerDSOs(std::string(1023, 'd'));
    EXPECT_THAT(host.messages(), Not(HasSubstr("too long")));
}

}  // namespace
}  // namespace vornic::test
