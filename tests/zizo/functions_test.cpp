/*
 * Runs short scores that declare and call functions, methods and structs, and compares what they
 * print, or the message that refuses them, with the expected text. Where a score draws a warning,
 * the expected text has the warning first and the printed values after it. The tests of tall
 * bodies and quiet calls build a Host of their own, because the print level decides how a call
 * passes its arguments. Those tests also clear the parser before each score, since a score that
 * parses leaves its functions declared for the next one.
 */
#include "base/Arg.h"
#include "base/messages.h"
#include "zizo/scoreTables.h"

namespace vornic::test {
namespace {

using Functions = ScoreTest;

TEST_F(Functions, Scopes)
{
    const std::string shadows = warning("variable 'x' also defined at enclosing scope");
    // Assigning to a known name changes that variable, even from inside a function, while a
    // declaration with a type makes a new one where it stands. A new name assigned in bare blocks
    // at global level, as in the third row, stays visible after them. In the fifth row f reads the
    // global x, 1, although its caller has an x of 0.
    expectPrinted({
        {"x = 1 float f() { x = 2 return 0 } f() print(x)", "2"},
        {"x = 1 float f() { float x x = 2 return 0 } f() print(x)", "1"},
        {"{ { x = 1 } } print(x)", "1"},
        {"x = 1 { float x x = 2 print(x) } print(x)", shadows + "2\n1"},
        {"x = 1 float f() { return x } { float x print(f(), x) }", shadows + "1, 0"},
        {"x = 1 string x print(x)", warning("variable 'x' redefined - using existing one") + "1"},
        {"x = 1 x = 's' print(x)", warning("Overwriting float variable 'x' with string") + "\"s\""},
        {"x = 1 x = nothing() print(x)",
         "Note: \"nothing\" is an undefined function or instrument.\n1"},
        {"a = {1, 's'} for (i = 0; i < 2; ++i) print({a[i]})", "[1]\n[\"s\"]"},
    });
    // Inside a function a name first assigned in a block ends with that block, unlike at global
    // level. The third row shows that a function does not see the names of its caller: g runs
    // while f holds a parameter y, yet y is undeclared in g.
    expectRefused({
        {"float f() { y = 1 return y } f() print(y)", "'y' is not declared"},
        {"float f() { { y = 1 } return y } f()", "'y' is not declared"},
        {"float g() { return y } float f(float y) { return g() } f(1)", "'y' is not declared"},
        {"{ float f() { return 1 } }", "functions may only be declared at global scope"},
    });
}

TEST_F(Functions, ABlockHasAScopeWhereAnythingInItCouldTell)
{
    // A block declaring nothing shares the scope around it, but still counts as a level.
    const auto sum = [](int terms) { return "x = 1" + repeated(" + 1", terms); };
    // sum(996) is 1 and 996 more ones, hence 997, and still parses inside a block. sum(997) is
    // refused further down, so the two rows stand on either side of the limit on depth.
    expectPrinted({
        {"float f(float n) { s = 0 for (i = 0; i < n; ++i) { s += i } return s } print(f(4))", "6"},
        {"float f(float n) { if n > 0 { return n + f(n - 1) } return 0 } print(f(10))", "55"},
        {"float f() { x = 1 { x = 2 { y = 3 } } return x } print(f())", "2"},
        {"float f() { z = 3 return z } { print(f()) }", "3"},
        {"x = 1 float f() { x = 2 return 0 } { f() } print(x)", "2"},
        {"x = 1 { { float x x = 2 } print(x) }",
         warning("variable 'x' also defined at enclosing scope") + "1"},
        {"{ " + sum(996) + " } print(x)", "997"},
    });
    expectRefused({
        {"float f() { { y = 3 } if 1 { return y } return 0 } f()", "'y' is not declared"},
        {"float f() { if 1 { float y y = 2 } return y } f()", "'y' is not declared"},
        {"float f() { z = 3 return z } { f() } print(z)", "'z' is not declared"},
        {"float f() {\n return y }\n{\n f()\n}", "not declared (near line 2)"},
        {"if 1 { float f() { return 1 } }", "functions may only be declared at global scope"},
        {"{ struct S { float a } }", "struct definitions only allowed in global scope for now"},
        {"{ " + sum(997) + " }", "expression is too long or too deeply nested"},
    });
}

TEST_F(Functions, RecursionKeepsEachCallsValues)
{
    // In the third row the calls go down to f(-1), which stores nothing and returns -1, so l[0] is
    // -1, l[1] is 0 and so on up to l[3]. In the last row f(0) is 1 and f(1) is 0: f(4) finds that
    // f(2) + f(0) is 2 and gives 1, while f(5) finds that f(3) + f(0) is 1 and gives 0.
    expectPrinted({
        {"float f(float n) { if n < 2 return 1 return n * f(n - 1) } x = f(15) print(x / 1.e6)",
         "1307674.368"},
        {"float f(float n) { if n < 2 return n return f(n - 1) + f(n - 2) } print(f(12))", "144"},
        {"list l float f(float n) { if n >= 0 l[n] = f(n - 1) return n } f(3) print(l)",
         "[-1, 0, 1, 2]"},
        {"float f(float n) { return (n != 1 && (n == 0 || f(n - 2) + f(0) == 2)) } "
         "print(f(4), f(5))",
         "1, 0"},
    });
    // f(16) nests 16 calls, down to f(1), and is refused, while f(15) above nests 15 and passes:
    // the limit lies between them.
    expectRefused({{"float f(float n) { if n < 2 return 1 return f(n - 1) } f(16)",
                    "stack overflow: too many nested function calls"}});
}

TEST(TallBodies, RunTogetherNoTallerThanTwoTrees)
{
    // A body some 700 high, which can run twice inside itself but not three times. The third call
    // is refused before its body runs, on the line of the last parameter, whether it takes a plain
    // variable in place, a list of what its arguments make, or is traced.
    const auto tall = [](int calls, const std::string& call) {
        return "k = " + std::to_string(calls) +
               "\nfloat tall(\n float n) {\n k -= 1\n if k < 1 return 0\n return " + call +
               repeated(" + 1", 690) + "\n}\nr = tall(k)";
    };
    for (const int level : {kPrintWarnings, kPrintDebug}) {
        Host host({.printLevel = level});
        for (const std::string call : {"tall(k)", "tall(n - 1)"}) {
            destroy_parser();
            ASSERT_EQ(host.parse(tall(2, call)), 0) << call << " at " << level;
            EXPECT_EQ(host.eval("r"), 690) << call << " at " << level;
            // The score above parsed, so its function is still declared; without this the next
            // score would declare it a second time.
            destroy_parser();
            EXPECT_EQ(host.parse(tall(3, call)), -2) << call << " at " << level;
            EXPECT_THAT(
                host.messages(),
                testing::HasSubstr("stack overflow: too many nested function calls (near line 3)"))
                << call << " at " << level;
        }
    }
}

TEST_F(Functions, Calls)
{
    const std::string add = "float f(float a, float b) { return a + b } ";
    // In the second row the later definition wins, and a function without parameters takes three
    // arguments without complaint. In the row on the order of arguments, f(x, y) is 1 - 5 = -4; if
    // y took its new value before the second argument was read, both would be 1 and the result 0.
    expectPrinted({
        {add + "print(f(2))", warning("f(): arg 1 ('b') not provided - defaulting to 0") + "2"},
        {add + "float f() { return 9 } print(f(1, 2, 3))",
         warning("function f() is already declared") + "9"},
        {add + "float g(mfunction h) { return h(1, 2) } l = {f} print(g(f), l[0](3, 4))", "3, 7"},
        {"p = 'print' p(1) float len(list l) { return 5 } p(len({}))", "1\n5"},
        {"float f() { for (i = 0; 1; ++i) { while 1 { if i == 0 return 4 } } return 0 } "
         "print(f()) float g() { return 1 }",
         "4"},
        {"float f() { f = 2 return f + 1 } print(f())",
         warning("Overwriting function variable 'f' with float") + "3"},
        // Arguments are read where the call stands, before any parameter takes a name.
        {"float f(float y, float x) { return y - x } x = 1 y = 5 print(f(x, y), f(y, x))", "-4, 4"},
        {"float f(float n) { if n < 1 return 0 m = n - 1 return n + f(m) } print(f(4))", "10"},
        {"float f(float a) { return a } float g(float b) { return f(b) + b } y = 2 print(g(y))",
         "4"},
    });
    // Wrong types are tried both as values written in the call and as plain variables, which may
    // reach the parameters by different ways.
    expectRefused({
        {add + "f(1, 2, 3)", "f() takes 2 arguments but was passed 3!"},
        {add + "f('s')", "f() arg 0 ('a') passed as string, expecting float"},
        {add + "f(1, 's')", "f() arg 1 ('b') passed as string, expecting float"},
        {add + "x = 1 l = {} f(x, l)", "f() arg 1 ('b') passed as list, expecting float"},
        {add + "x = 1 f(x, y)", "'y' is not declared"},
        {"float f(float a, list a) { return 1 } f(1)", "f(): argument variable 'a' already used"},
        {"x = 1 x()", "variable is not a function or instrument"},
        {"string s s()", "string variable called as function is NULL"},
        {"mfunction f f()", "mfunction variable 'f' is NULL"},
    });
    // A value of no usable type ends the parse with status -4, not the -2 of an argument of the
    // wrong type, whether it comes straight from a call or through a variable.
    expectRefused({{add + "f(nothing())", "f() arg 0 ('a') is an unhandled type!"},
                   {add + "x = nothing() y = 1 f(y, x)", "f() arg 1 ('b') is an unhandled type!"}},
                  -4);
}

TEST_F(Functions, ARunningCallOutlivesItsVariable)
{
    const std::string overwritten = warning("Overwriting function variable 'f' with float");
    // The body must stay alive while its own variable is overwritten. In the first row f(0) calls
    // f(1), which sets f to 0 and returns 5, and the outer call still has to add its 1. In the
    // third row f becomes g without a warning, so the first call gives 1 and the second gives 2.
    expectPrinted({
        {"float f(float n) { if n > 0 { f = 0 return 5 } return f(1) + 1 } print(f(0), f)",
         overwritten + "6, 0"},
        {"float f(float n) { if n > 0 return n + f(n - 1) f = 7 return 0 } print(f(3), f)",
         overwritten + "6, 7"},
        {"float g() { return 2 } float f() { f = g return 1 } print(f(), f())", "1, 2"},
        {"float f(float this) { return this + 1 } print(f(2))", "3"},
    });
    // A method already has a 'this', so a parameter of that name is a duplicate; the plain
    // function above has none and may use the name.
    expectRefused({{"struct S { float a, method float m(float this) { return this } } "
                    "struct S s s.m(1)",
                    "argument variable 'this' already used"}});
}

TEST(QuietCalls, TakeVariablesStraightIntoTheParameters)
{
    // Where nothing is printed, calls are not traced, and arguments that are plain variables are
    // copied straight into the parameters.
    Host host({.printLevel = kPrintWarnings});
    // The second loop reuses these members: there the expression holds the expected message and
    // the value holds the status of the parse.
    struct Quiet {
        std::string score, expression;
        double value;
    };
    // The weight of 10 lets one number check both calls: -4 * 10 + 4 is -36, while swapped
    // parameters would give 36.
    for (const auto& [score, expression, value] : std::initializer_list<Quiet>{
             {"float f(float y, float x) { return y - x } x = 1 y = 5", "f(x, y) * 10 + f(y, x)",
              -36},
             {"float f(float n) { if n < 1 return 0 m = n - 1 return n + f(m) } k = 4", "f(k)", 10},
             {"float f(float a) { return a } float g(float b) { return f(b) + b } y = 2", "g(y)",
              4},
             {"float f() { return 7 }", "f()", 7},
         }) {
        destroy_parser();
        ASSERT_EQ(host.parse(score), 0) << score;
        EXPECT_EQ(host.eval(expression), value) << score;
        // An empty text shows that the calls left no trace and drew no warning.
        EXPECT_EQ(host.messages(), "") << score;
    }
    const std::string add = "float f(float a, float b) { return a + b } x = 1 ";
    // The last row has no end to its recursion, so the refusal of nested calls is what stops it.
    for (const auto& [score, expected, status] : std::initializer_list<Quiet>{
             {add + "l = {} f(x, l)", "f() arg 1 ('b') passed as list, expecting float", -2},
             {add + "f(x, y)", "'y' is not declared", -2},
             {add + "y = nothing() f(x, y)", "f() arg 1 ('b') is an unhandled type!", -4},
             {"float f(float n) { m = n + 1 return f(m) } k = 0 f(k)",
              "stack overflow: too many nested function calls", -2},
         }) {
        destroy_parser();
        EXPECT_EQ(host.parse(score), status) << score;
        EXPECT_THAT(host.messages(), testing::HasSubstr(expected)) << score;
    }
}

TEST(QuietCalls, RefuseMoreArgumentsThanAListHoldsAsTracedCallsDo)
{
    // 1025 parameters and as many plain variables: one more than a list holds, printed or not.
    std::string parameters, arguments;
    for (int i = 0; i <= kMaxArguments; ++i) {
        // The parameters need different names, since a repeated one would be refused for that
        // reason and not for their number.
        parameters += (i ? ", float a" : "float a") + std::to_string(i);
        arguments += (i ? ", x" : "x");
    }
    const std::string score = "float f(" + parameters + ") { return 1 } x = 1 f(" + arguments + ")";
    // The same refusal and status must come from the untraced way of calling and from the traced
    // one.
    for (const int level : {kPrintWarnings, kPrintAll}) {
        Host host({.printLevel = level});
        destroy_parser();
        EXPECT_EQ(host.parse(score), -2) << level;
        EXPECT_THAT(host.messages(),
                    testing::HasSubstr("exceeded maximum number of items for a list"))
            << level;
    }
}

TEST_F(Functions, MessagesNameTheLineThatRuns)
{
    expectRefused({
        {"float f() {\n x = 1\n x = y + 1\n return x }\n\nf()", "not declared (near line 3)"},
        // The line of the operand's node, not of the operator's, which is reduced a line later.
        {"float f() {\n return y\n +\n 1 }\nf()", "not declared (near line 3)"},
        {"float f() {\n return 1 }\n\nprint(f(), y)", "not declared (near line 4)"},
        {"while 1 {\n x = y\n}", "not declared (near line 3)"},
    });
}

TEST_F(Functions, Structs)
{
    const std::string counter = "struct C { float n, list l, struct C next, "
                                "method float ab(float d) { return this.n = this.n + d }, "
                                "method float ba() { return -1 } } struct C c, d ";
    // Assigning a struct shares it: after e = c, c.ab(2) and e.ab(3) add to the same n, giving 5,
    // while d keeps its 0. In the second row a method of d runs while the argument for c is
    // computed, and each adds to its own n: 4 + 1 for c and 1 for d.
    expectPrinted({
        {counter + "e = c c.ab(2) print(e.ab(3), d.n, c.ba())", "5, 0, -1"},
        {counter + "float g() { return 4 } print(c.ab(g() + d.ab(1)), d.n)", "5, 1"},
        {counter + "l = {c} l[0].ab(2) c.next = d c.next.l[0] = 7 print(c)",
         "{ 2, NULL, { 0, [7], NULL } }"},
        {counter + "float g(struct C x) { return x.n = 3 } g(c) print(c.n)", "3"},
        {"float f() { struct A { float a } return 0 } " + counter + "print(c.ba())", "-1"},
        {"struct S { string f } struct S s = {'print', 2} s.f(1)", "1"},
    });
    // In the first row g runs as an argument of a method call, before the method has its 'this',
    // and must not find one.
    expectRefused({
        {counter + "float g() { return this.n } c.ab(g())", "'this' is not declared"},
        {counter + "c.zz()", "variable 'c' of type 'struct C' has no member or method 'zz'"},
        {counter + "x = c.next.n", "struct variable next' is NULL"},
        {"l = {1} x = l[0].a", "variable 'temp lhs' is not a struct"},
        {counter + "struct C { float a }", "struct C is already declared"},
        {counter + "struct C c = {1}", "cannot redefine struct variable 'c' with initializers"},
        {counter + "struct C e = {1}", "struct initializer list is missing member values"},
        {counter + "struct C e = {1, 2}", "member 'l' initialized with a float but needs a list"},
        {"struct S { float a, list a } struct S s", "Struct contains a duplicate member 'a'"},
        {"struct S { struct T t } struct S s", "struct type 'T' is not defined"},
        {"{ struct S { float a } }", "struct definitions only allowed in global scope for now"},
    });
    ASSERT_EQ(host.parse(counter + "c.ab(2)"), 0);
    // The trace gives the bare name of the method and the argument written in the call, without
    // the object it is called on.
    EXPECT_EQ(host.messages(), "============================\nab: 2\n");
}

}  // namespace
}  // namespace vornic::test
