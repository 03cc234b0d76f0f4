/*
 * Checks how the parser keeps its state from one score to the next, what crosses between scores
 * and the engine's functions, and that huge or cyclic scores are refused or finished without a
 * crash. The fixture registers small score functions that report the arguments they get, return
 * handles or fail on purpose, and the tests call them from scores. Several tests parse more than
 * once in a row and depend on that order, as symbols stay after a parse that succeeds and go after
 * one that fails.
 */
#include "base/messages.h"
#include "engine/FunctionTable.h"
#include "fields/PField.h"
#include "zizo/engineCalls.h"
#include "zizo/scoreTables.h"

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// Adds a few score functions that show what crosses over to the engine.
class Parser : public ScoreTest {
protected:
    Parser()
    {
        // The plus sign turns a lambda without captures into a plain function pointer. The lambda
        // for bail has to name its result type, as a body that only throws would otherwise return
        // void.
        addFunctions({
            {"shapes", shapes},
            {"field", +[](Args args) { return fieldHandle(fieldOrConstant(args[0])); }},
            {"pair",
             +[](Args) {
                 return makeRef<_handle>(Array{4, 5});
             }},
            {"note", +[](Args) { return makeRef<_handle>(HandleKind::kNote, nullptr); }},
            {"address", +[](Args args) { return stringToNumber(args[0].string()); }},
            {"fail", +[](Args) { return Handle(); }},
            {"bail", +[](Args) -> double { throw VORNIC_FILE_ERROR; }},
        });
    }

    /// One letter for the type of each argument.
    static const char* shapes(Args args)
    {
        // The result points into this string, so it has to outlive the call. The next call
        // overwrites it, which means that a caller must take the text before calling again.
        static std::string letters;
        letters.clear();
        // The type is used as an index into the five letters, so their order must follow the
        // numbering of the types in Arg.
        for (const Arg& arg : args)
            letters += "vnsha"[arg.type()];
        return letters.c_str();
    }
};

TEST_F(Parser, DefinitionsLastUntilAParseFails)
{
    ASSERT_EQ(host.parse("k = 3 float f(float x) { return x * k } struct S { float a }"), 0);
    EXPECT_EQ(host.parse(""), 0);
    EXPECT_EQ(host.parse("struct S s = {f(2)}"), 0);
    EXPECT_EQ(host.eval("s.a"), 6);

    // The error strikes inside a block inside a running function. Afterwards k is gone, S can be
    // declared anew with another member, and x, set in a block, is visible at global level, so no
    // scope was left open.
    host.refusal("float g(float x) { { float y error('stop') } return x } g(1)");
    EXPECT_THAT(host.refusal("print(k)"), HasSubstr("'k' is not declared"));
    EXPECT_EQ(host.parse("struct S { list a } { x = 5 }"), 0);
    EXPECT_EQ(host.eval("x"), 5);
    EXPECT_EQ(Vornic_parseScore("x", -1), -2);
}

TEST_F(Parser, MemflushWaitsForTheEndOfTheParse)
{
    // The flush is asked for in the middle of a print, whose next argument still reads x; only the
    // parse after this one finds x gone.
    expectPrinted({{"x = 'a' float f() { return zizo_memflush() } print(f(), x)", "0, \"a\""}});
    EXPECT_THAT(host.refusal("print(x)"), HasSubstr("'x' is not declared"));
    EXPECT_EQ(host.parse("x = 1"), 0);
    EXPECT_EQ(host.eval("x"), 1);
}

TEST_F(Parser, ExitOnErrorEndsTheProcess)
{
    // The score runs in a child process, so neither the exit nor the option reaches the other
    // tests.
    EXPECT_EXIT(host.parse("set_option('exit_on_error = true') x = y"), testing::ExitedWithCode(1),
                "'y' is not declared");
}

TEST_F(Parser, ArgumentsAndResultsOfTheEngine)
{
    // A list of mixed types is spread into separate arguments, so 1 and {2, s, field(1)} arrive as
    // four, "nnsh"; a list of numbers alone, such as {2, 3}, arrives as one array, "a".
    expectPrinted({
        {"string s print(shapes(1, {2, s, field(1)}), shapes({2, 3}, 1))", R"("nnsh", "an")"},
        {"print(pair())", "[4, 5]"},
    });
    // The joined string is a temporary of the expression, yet it must still be readable from its
    // number after the expression has ended.
    EXPECT_STREQ(numberToString(host.eval("address('made' + 1)")), "made1");

    expectRefused({
        {"nothing({1, 's'}, 2)", "pass a mixed-type list (arg 0) to Vornic function nothing()"},
        {"shapes(1, {})", "can't pass an empty list (arg 1)"},
        {"list l shapes(1, {2, l})", "can't pass a null list (arg 2)"},
        {"handle h shapes({1, h})", "can't pass a null handle (arg 1)"},
        {"shapes({{2}})", "for now, no nested lists can be passed to Vornic function shapes()"},
        {"map m shapes({m})", "for now, maps cannot be passed to Vornic function shapes()"},
        {"mfunction f shapes(1, f)", "shapes(): arg 1: functions not supported as function"},
        {"shapes(nothing())", "shapes(): arg 0: invalid argument type"},
    });
    // An empty handle as the result counts as a system error, and the parse returns the code of
    // the error as its status.
    expectRefused({{"fail()", "Caught exception: Vornic system error"}}, VORNIC_SYSTEM_ERROR);
    expectRefused({{"bail()", "Caught exception: File error"}}, VORNIC_FILE_ERROR);
}

TEST_F(Parser, AHandleComputedForACallIsHeldByItsArgumentAlone)
{
    // Once a call goes straight to the engine, the value that a call gives hands its count over to
    // the engine's argument (a first run holds its arguments in a list as well), and the argument
    // lets it go when the call is done.
    static const Ref<PField> watched = makeRef<ConstPField>(3);
    // The lambdas below cannot capture, so what they share with the test has to be static.
    static std::vector<int> counted;
    addFunctions({
        {"watched", +[](Args) { return fieldHandle(watched); }},
        {"count",
         +[](Args args) -> double {
             counted.push_back(args[0].handle()->references());
             return 0;
         }},
    });
    ASSERT_EQ(host.parse("for (i = 0; i < 3; i += 1) count(watched())"), 0);
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_EQ(counted[1], 1);
    EXPECT_EQ(counted[2], 1);
    EXPECT_EQ(watched->references(), 1);  // the test's own: every handle is gone
}

TEST_F(Parser, ACallThatRunsAgainPassesItsArgumentsAsAtFirst)
{
    // The first run of a call asks the built-ins for the name; the later ones go straight to the
    // engine, taking each argument as it is computed until one has to wait for the others.
    expectPrinted(
        {{"string s for (i = 0; i < 2; i += 1) print(shapes(i, s, field(i), {2, 3}, {4, s}))",
          "\"nshans\"\n\"nshans\""},
         {"string s for (i = 0; i < 2; i += 1) print(shapes(i, {2, 3}, s, {4, s}))",
          "\"nasns\"\n\"nasns\""}});

    // A refusal comes after every argument has been computed, as on a first run.
    const std::string messages =
        host.refusal("float p(float x) { print(x) return x } a = 1 "
                     "for (i = 0; i < 2; i += 1) { shapes(a, p(i + 7)) a = {} }");
    // On the second pass a is an empty list, but p(8) stands to its right and must print its 8
    // before a is refused. Had 8 not been printed, find would give npos, the largest value, and
    // the comparison would fail too.
    const size_t refused = messages.find("can't pass an empty list (arg 0)");
    ASSERT_NE(refused, std::string::npos) << messages;
    EXPECT_LT(messages.find("8"), refused) << messages;
}

TEST_F(Parser, PrintargsTracesLikeTheEngine)
{
    const Arg args[] = {Arg(2.5), Arg("s")};
    Vornic_setPrintLevel(kPrintCalls);
    printargs("f", args, 2);
    EXPECT_EQ(host.messages(), "============================\nf:  2.5 \"s\" \n");
}

TEST_F(Parser, FieldArithmetic)
{
    ASSERT_EQ(host.parse("h = field(7) zero = field(0)"), 0);
    // Division by a field of 0 gives 1e18 and the remainder gives 0, so neither yields an infinity
    // or a NaN.
    const std::pair<const char*, double> cases[] = {
        {"h * 2", 14}, {"h - 1", 6},   {"1 - h", -6},  {"-h", -7},         {"h + h", 14},
        {"h % 4", 3},  {"2 ^ h", 128}, {"h / 2", 3.5}, {"1 / zero", 1e18}, {"h % zero", 0},
    };
    for (const auto& [expression, value] : cases)
        EXPECT_EQ(host.eval(expression), value) << expression;
    // The loop in the last row has no end of its own: h wraps the field before it on each pass,
    // until the chain is refused.
    expectRefused({
        {"x = note() + 1", "Illegal handle type for this operation"},
        {"x = -note()", "Illegal handle type for this operation"},
        {"x = field(1) + note()", "Illegal handle type(s) for this operation"},
        {"h = field(1) while 1 h = h + 1", "too complex"},
    });
}

TEST_F(Parser, NoScoreOverrunsTheStack)
{
    const std::string many = repeated(" n += 1", 300000);
    // The fourth row nests lists 300000 deep and then drops them all with a = {1}, so freeing them
    // must not take a level of the stack for each list. The fifth does the same with structs held
    // in maps.
    expectPrinted({
        {"n = 0" + many + " print(n)", "300000"},
        {"n = 0 {" + many + "} print(n)", "300000"},
        {"print(1" + repeated(" + 1", 900) + ")", "901"},
        {"a = {} for (i = 0; i < 300000; ++i) a = {a} a = {1} print(a)", "[1]"},
        {"struct S { map m } struct S s for (i = 0; i < 100000; ++i) "
         "{ struct S t t.m[0] = s s = t } print(i)",
         "100000"},
    });
    expectRefused({
        {"x = 1" + repeated(" + 1", 300000), "too deeply nested"},
        {"x = a" + repeated("[0].b", 300000), "too deeply nested"},
        {"x = {1" + repeated(", 1", 300000) + "}", "exceeded maximum number of items"},
        {"float f() { return f()" + repeated(" + 1", 900) + "} f()", "stack overflow"},
        {"a = {1} a[0] = a print(a)", "holds itself"},
        {"s = 'x' while 1 s = s + s", "a string cannot hold more than"},
    });
    // Printing stops when the buffer is full, and the trace of a call fails nothing.
    EXPECT_EQ(host.parse("a = {} for (i = 0; i < 100; ++i) a = {a, a} print(a)"), 0);
    // This a is the list left by the parse before; a[0] = a makes it hold itself, and the call has
    // to trace it.
    EXPECT_EQ(host.parse("float f(list l) { return 0 } a[0] = a f(a)"), 0);
}

TEST_F(Parser, ContainersThatHoldEachOtherAreFreedWithTheSymbols)
{
    static const Ref<PField> watched = makeRef<ConstPField>(1);
    addFunctions({{"watched", +[](Args) { return fieldHandle(watched); }}});
    // The map and the list hold each other, so their counts alone would never reach 0. The field
    // has two references, the test's and the one in the list, and clearing the symbols must break
    // the cycle to bring that back to 1.
    ASSERT_EQ(host.parse("map m a = {watched()} m[0] = a a[1] = m"), 0);
    EXPECT_EQ(watched->references(), 2);
    destroy_parser();
    EXPECT_EQ(watched->references(), 1);
}

}  // namespace
}  // namespace vornic::test
