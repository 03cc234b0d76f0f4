/*
 * Checks what operators, conditions, subscripts, printing and builtins do with each kind of value,
 * first through tables of scores and then by calling the C++ types directly. Several tests cover
 * shortcuts, such as a loop that compares its variable with a number, and require the results,
 * warnings and line numbers of the general route. The last two compare ComparisonWith and
 * WholeDivisor with the plain functions compareNumbers and wholeRemainder over edge values, so a
 * change to either side must keep both in agreement.
 */
#include "zizo/ZizoValue.h"
#include "zizo/errors.h"
#include "zizo/operators.h"
#include "zizo/scoreTables.h"

#include <cmath>
#include <random>

namespace vornic::test {
namespace {

using Values = ScoreTest;

TEST_F(Values, Arithmetic)
{
    // `%` drops the fractions of both operands, so 7 % 2.5 is 7 % 2 = 1, and the result takes the
    // sign of the left one. 1.e30 saturates to 9223372036854775807, whose last digit is the 7
    // expected from % 10; -1.e30 saturates to a number ending in 8, hence -8. In lists, arithmetic
    // with a number reaches the numbers and leaves strings as they are.
    expectPrinted({
        {"print(7 % 2.5, (-7) % 2, (-1.e30) % -1, 1 / 0, 1 / 3)", "1, -1, 0, inf, 0.333333333333"},
        // Whole parts on either side of 32 bits, and beyond 64, which saturate.
        {"print(5.e9 % 3, (-5.e9) % 7, 2147483648 % 10, (-2147483648) % 10, (-2147483649) % 10, "
         "7 % 5.e9, 1.e30 % 10, (-1.e30) % 10, 2147483647 % (-2147483648))",
         "2, -2, 8, -8, -9, 7, 7, -8, 2147483647"},
        {"x = -5.e9 y = 2147483648 print(x % 7, y % 10, x % 5.e9, y % 2147483648, y % 1.9)",
         "-2, 8, 0, 0, 0"},
        {"print('a' + 1.5, 2 + 'a', 'a' + 1000000, 'a' + 'b')", R"("a1.5", "2a", "a1e+06", "ab")"},
        {"print({1, 's'} * 2, 10 - {1, 2}, {1} + {2, 3})", R"([2, "s"], [9, 8], [1, 2, 3])"},
        {"print(-{1}, {7} % 4, 7 % {4}, 2 ^ {3}, {3} ^ 2, 6 / {2})",
         "[-1], [3], [3], [8], [9], [3]"},
        {"x = 6 x += 2 x -= 1 x *= 4 x /= 2 print(++x, --x, x)", "15, 14, 14"},
        {"x = 6 y = 4 x += y x *= x x -= y x /= y x += x print(x, y)", "48, 4"},
        // A variable on the left is read before the right operand can change it.
        {"x = 1 float f() { x = 10 return 1 } print(x + f(), x - x, f() + x)", "2, 0, 11"},
        {"string s list l print(s + 'a', s == '', l + {1}, l * 2, s, l)",
         R"("a", 1, [1], [], "", NULL)"},
    });
    // A divisor such as 0.5 or -0.5 has the whole part 0 and is refused like 0 itself, also when
    // it meets the items of a list. A compound assignment needs a variable that already exists,
    // whereas a plain one creates it.
    expectRefused({
        {"x = 7 % 0.5", "Illegal value for RHS of a modulo operation"},
        {"x = 7\nx = x % -0.5", "Illegal value for RHS of a modulo operation (near line 2)"},
        {"x = {4, 5} % 0.5", "Illegal value for RHS of a modulo operation"},
        {"x = 4 % {1, 0}", "Illegal value for RHS of a modulo operation"},
        {"x += 1", "'x' is not declared"},
        {"x = 1 x += y", "'y' is not declared"},
    });
}

TEST_F(Values, AnOperatorReadsAnotherOnAVariableAndANumber)
{
    // The left operand is an operator on a variable and a number, which is read without a node
    // of its own; every type, and NaN, must come out as the nodes would give it.
    expectPrinted({
        {"i = 7 k = 2 print((i % 3) == 1, (i % 3) < k, i * 2 - k, (i - 1) / k, (i + 0.5) % 2, "
         "-(i * 2), (i / 0) > k, (i % 3) != k)",
         "1, 1, 12, 3, 1, -14, 1, 1"},
        {"n = 0 / 0 print((n * 2) == 5, (n + 1) < 0, (n - 1) >= 0)", "1, 0, 1"},
        {"s = 'ab' t = 'ab1' print((s + 1) == t, (s + 1) + 2)", R"(1, "ab12")"},
        {"s = 'ab'\nprint((s * 2) == 0)",
         warning("invalid operator for two strings", 2) +
             warning("operator ==: attempt to compare variables having different types - "
                     "returning false",
                     2) +
             "0"},
        {"l = {1, 's'} print((l * 2) + 1, (l - 1) == 0)",
         warning("operator ==: attempt to compare variables having different types - "
                 "returning false") +
             R"([3, "s"], 0)"},
    });
    expectRefused({
        {"x = 1\ny = (x % 0) == 1", "Illegal value for RHS of a modulo operation (near line 2)"},
        {"x = 1\nprint((x % 2) ==\nz)", "'z' is not declared (near line 3)"},
        {"y = 1\nif ((x * 2) < y) y = 0", "'x' is not declared (near line 2)"},
    });
}

TEST_F(Values, ConditionsTakeTheTruthOfEveryType)
{
    const std::string print = " print(1) else print(0)";
    // A string or list that exists is true even when empty, so !{} is 0; a string that was
    // declared but never set is false.
    expectPrinted({
        {"if 'a'" + print, "1"},
        {"string s if s" + print, "0"},
        {"if !{}" + print, "0"},
        {"if 's' == 's'" + print, "1"},
        {"if 's' < 1" + print,
         warning("operator <: attempt to compare variables having different types - "
                 "returning false") +
             "0"},
        // NaN is true, and equal to everything.
        {"x = 0 / 0 if x" + print, "1"},
        {"x = 0 / 0 if x == 1" + print, "1"},
        {"if 0 || 0 / 0" + print, "1"},
        {"i = 0 while i < 3 && 'a' { i += 1 } print(i)", "3"},
    });
}

TEST_F(Values, ALoopOrAnIfComparesItsVariableWithANumberAsAnyConditionWould)
{
    const std::string differentTypes =
        "operator <: attempt to compare variables having different types - returning false";
    // The first loop adds 3 and the second 30, since j passes at 5, 4 and 3 and stops at 2, so n
    // ends at 33. In the last row i turns into a list inside the loop; the next comparison warns,
    // gives false and so ends the loop.
    expectPrinted({
        {"n = 0 for (i = 0; i < 3; i += 1) n += 1 for (j = 5; j >= 2.5; j -= 1) n += 10 "
         "k = 0 while k != 4 k += 1 print(n, i, j, k)",
         "33, 3, 2, 4"},
        // Numbers within 2^-52 of each other are equal, and NaN is equal to everything.
        {"x = 0.1 + 0.2 y = 0 while x == 0.3 { y += 1 x = 1 } print(y)", "1"},
        {"x = 0 / 0 n = 0 while x <= 1 { x = 2 n += 1 } y = 0 / 0 while y > 1 n = 5 print(n)", "1"},
        {"s = 'a'\nwhile s <\n3 print(1)\nprint(0)", warning(differentTypes, 3) + "0"},
        {"i = 0 while i < 2 { i += 1 if i == 2 i = {i} } print(i)",
         warning("Overwriting float variable 'i' with list") + warning(differentTypes) + "[2]"},
    });
    // The variable may first be worked on by a number.
    expectPrinted({
        {"n = 0 for (i = 0; i < 9; i += 1) if (i % 3) == 0 n += 1 else if i * 2 >= 10 n += 100 "
         "print(n)",
         "303"},
        {"x = -7 if (x % 3) == -1 print(1) if (x / 0) < 0 print(2) if (x - 0.5) <= -7.5 print(3) "
         "if (x + 1) != -6 print(0) else print(4) n = 0 / 0 if (n * 2) == 5 print(5)",
         "1\n2\n3\n4\n5"},
        {"s = 'ab'\nif (s *\n2) ==\n0 print(1) else print(0)",
         warning("invalid operator for two strings", 4) +
             warning("operator ==: attempt to compare variables having different types - "
                     "returning false",
                     4) +
             "0"},
    });
    expectRefused({
        {"while\nk < 3 {}", "'k' is not declared (near line 2)"},
        {"if (k % 2) == 0 print(1)", "'k' is not declared"},
        {"x = 1\nif (x %\n0) == 0 print(1)",
         "Illegal value for RHS of a modulo operation (near line 3)"},
    });
}

TEST_F(Values, ALoopStepOrAnElseAddsANumberToAVariableAsTheAssignmentWould)
{
    expectPrinted({
        {"n = 0 for (i = 0; i < 7; i += 2) n += 1 for (j = 2; j > 0; j -= 0.5) n += 10 "
         "for (k = 0; k < 3; ++k) n += 100 for (m = 3; m > 0; --m) n += 1000 print(n, i, j, k, m)",
         "3344, 8, 0, 3, 0"},
        // The step may name another variable than the condition.
        {"j = 10 for (i = 0; j < 13; j += 1) i += 1 print(i, j)", "3, 13"},
        {"float f(float n) { t = 0 for (k = 0; k < n; k += 1) t += k return t } print(f(4), f(0))",
         "6, 0"},
        // A variable that stops being a number is warned about by the step, as before.
        {"n = 0\nfor (i = 0; i <\n3;\ni += 1) {\nn += 1 if n == 2 i = 'a' }\nprint(n, i)",
         warning("Overwriting float variable 'i' with string", 5) +
             warning("can only use '+=' with numbers", 5) +
             warning("operator <: attempt to compare variables having different types - "
                     "returning false",
                     5) +
             "2, \"a\""},
        // An `else` that does the same.
        {"a = 0 b = 10 c = 0 for (i = 0; i < 4; i += 1) { if i == 9 a = 1 else a += 0.5 "
         "if i > 1 c = 1 else b -= 3 if i > 2 {} else --c } print(a, b, c)",
         "2, 4, 1"},
        {"s = 'x'\nif 0 print(1) else\ns += 1\nprint(s)",
         warning("can only use '+=' with numbers", 4) + "\"x\""},
    });
    // The variable of a step or an `else` must exist already; adding to it does not create it.
    expectRefused({
        {"for (i = 0; i < 3;\nj += 1) {}", "'j' is not declared (near line 2)"},
        {"if 0 print(1) else\nq -= 1", "'q' is not declared (near line 2)"},
    });
}

TEST_F(Values, SenselessOperands)
{
    const std::string prelude = "map m handle h mfunction f struct S {float a} struct S s x = 1 ";
    // The warning is expected ahead of the value because the operand of print is worked out before
    // print writes anything.
    const auto warns = [&](const std::string& expression, const char* text, const char* value) {
        return Case{prelude + "print(" + expression + ")", warning(text) + value};
    };
    // A compound assignment that is refused leaves its variable alone, so x is still 1. Between
    // different types `!=` gives false just as `==` does, so 'a' != 1 is 0. The type() calls show
    // that arithmetic on a null handle still yields a handle.
    expectPrinted({
        warns("'a' - 'b'", "invalid operator for two strings", "\"\""),
        warns("-'a'", "invalid operator on string", "(void)"),
        warns("{1} - {2}", "invalid operator for two lists", "[]"),
        warns("'a' + {1}", "can't operate on a string and a list", "(void)"),
        warns("'a' + m", "can't operate on a string and a map", "(void)"),
        warns("h + 'a'", "operator +: can't operate on a string and a handle", "(void)"),
        warns("h * {1}", "operator *: can't operate on a list and a handle", "(void)"),
        warns("{1} / 'a'", "operator /: can't operate on a list and a string", "(void)"),
        warns("1 ^ m", "operator ^: a map cannot be used for this operation", "(void)"),
        warns("s - f", "operator -: a struct cannot be used for this operation", "(void)"),
        warns("type(h + 1)", "Null handle in binary operation", "\"handle\""),
        warns("type(h + h)", "Null handle(s) in binary operation", "\"handle\""),
        warns("type(-h)", "Null handle in binary operation", "\"handle\""),
        warns("x *= 'a'", "can only use '*=' with numbers", "1"),
        warns("x -= h", "can only use '-=' with numbers", "1"),
        warns("--m", "can only use '--' with numbers", "NULL"),
        warns("'a' != 1",
              "operator !=: attempt to compare variables having different types - returning false",
              "0"),
        warns("'a' < 'b'", "operator <: cannot compare variables of this type - returning false",
              "0"),
    });
    // These operands end the score with status -4 instead of a warning and a substitute value, so
    // the status has to be passed here in place of the default -2.
    expectRefused({{prelude + "x = m + s", "[parser-program]: operator +: invalid lhs type: map"},
                   {prelude + "x = 1 * f", "operator *: invalid rhs type: function"},
                   {prelude + "x = 'a' + nothing()", "operator +: invalid rhs type: void"}},
                  -4);
}

TEST_F(Values, TruthAndComparison)
{
    // Comparisons allow a tolerance of 2^-52, about 2.2e-16: 1.e-17 counts as equal to 0, while 1
    // + 1.e-15 is still greater than 1. The calls of error() would make the score fail if they
    // ran, so the last row shows that `&&` and `||` skip a right side they don't need, and that
    // the result is 0 or 1 and not the operand.
    expectPrinted({
        {"print(0.1 + 0.2 == 0.3, 1 < 1 + 1.e-15, 1.e-17 > 0, 0/0 == 5)", "1, 1, 0, 1"},
        {"print(1 <= 1, 1 >= 2, 'a' + 'b' == 'ab', 'a' != 'b')", "1, 0, 1, 1"},
        {"string s print(!'', !{}, !s, !(0/0), !-0)", "0, 0, 1, 0, 1"},
        {"print(0 && error('x'), 2 || error('x'))", "0, 1"},
    });
}

TEST_F(Values, Subscripts)
{
    const std::string past = "attempt to index past the end of ";
    // Reading a list between two numbers interpolates, so a[1.5] is halfway from 10 to 20; next to
    // a string it gives the lower item. A whole index must not touch its neighbour: 1 + 0 * inf
    // would be NaN instead of 1. After b = a both names share one list, so stores through a show
    // in b. A map finds the literal 'ab' again but not the equal string built by 'a' + 'b', and it
    // keeps 0 and -0 apart. Negative map keys are plain keys, not positions from the end.
    expectPrinted({
        {"a = {0, 10, 20, 's'} print(a[1.5], a[2.5], a[-1], a[-1.9])", R"(15, 20, "s", "s")"},
        {"a = {1, 1/0} print(a[0])", "1"},
        {"a = {1, 2} print(a[-2])", warning("negative index: returning last element") + "2"},
        {"a = {1, 2} print(a[1.e99])", warning(past + "list 'a': returning last element") + "2"},
        {"s = 'hello' print(s[1.9], s[-1], s[-0.5])", R"("e", "o", "h")"},
        {"s = 'ab' print(s[2])", warning(past + "string 's': returning last element") + "\"b\""},
        {"a = {1} b = a a[3] = 5 a[-1] = 6 print(b)", "[1, 0, 0, 6]"},
        {"list a a[2] = 5 print(a)", "[(void), (void), 5]"},
        {"a = {} a[-2] = 1 print(a)",
         warning("negative index ... assigning to last element") + "[1]"},
        {"a = {1} a[0.5] = 2 print(a)",
         warning("list index must be integer ... correcting") + "[2]"},
        {"a = {{1}} a[0][1] = 2 print(a)", "[[1, 2]]"},
        {"a = {1} a[0] = a = {2, 3} print(len(a))", "2"},
        {"map m m[2] = 1 m[-1] = 2 m[0.5] = 3 m[-3] = 4 m[2] = 5 print(m)",
         "[key:0.5 val:3, key:2 val:5, key:-1 val:2, key:-3 val:4]"},
        {"map m m['ab'] = 1 m[0] = 1 print(m['ab'], contains(m, 'a' + 'b'), contains(m, -0))",
         "1, 0, 0"},
    });
    // Storing into a null list variable creates the list, as in the table above, but a null list
    // held as an item of another list is refused. The two large subscripts meet different limits:
    // 1.e99 does not fit an integer, while 1.e9 does but exceeds the size of a list. The long
    // literal has 1025 items.
    expectRefused({
        {"a = {1} x = a['s']", "list index must be a number"},
        {"a = {1} x = a[0/0]", "list index must be a number"},
        {"a = {1} a[0/0] = 1", "list index must be a number"},
        {"a = {} x = a[0]", "attempt to index an empty list"},
        {"list a x = a[0]", "attempt to index a NULL list"},
        {"s = '' x = s[0]", "attempt to index an empty string"},
        {"string s x = s[0]", "attempt to index a NULL string"},
        {"map m x = m[0]", "attempt to search a NULL map"},
        {"map m m[1] = 1 x = m[0]", "no item in map 'm' with that key"},
        {"x = 1 y = x[0]", "RHS-variable that's not a string, list, or map"},
        {"s = 'a' s[0] = 'b'", "L-variable that's not a list or map"},
        {"list l a = {l} a[0][0] = 1", "attempt to store into a NULL list"},
        {"a = {1} a[1.e99] = 1", "list array subscript exceeds integer size limit!"},
        {"a = {1} a[1.e9] = 1", "a list cannot hold more than"},
        {"a = {1" + repeated(", 1", 1024) + "}", "exceeded maximum number of items for a list"},
        {"a = " + repeated("{", 16) + repeated("}", 16), "too many nested function calls"},
    });
}

TEST_F(Values, Printing)
{
    // The limit shortens what print shows of a list with more than two items; `%l` in printf still
    // writes them all. `%d` drops the fraction, and `%s` writes nothing for a null string.
    expectPrinted({
        {"struct S {float a, string b} struct S s = {1, 'x'} print(s)", R"({ 1, "x" })"},
        {"set_option('print_list_limit = 2') a = {1, 2, 3} print(a, {1, 2}) printf('%l\\n', a)",
         "[1, 2, ...], [1, 2]\n[1, 2, 3]"},
        {R"(list l string s printf("%d|%f|%s|%t|%z|%l|%s\t\'\n", -3.9, .1, 'a', l, 'a', l, s))",
         "-3|0.1|a|list|\"a\"|NULL|\t'"},
        {"printf('') print(1)", "1"},
    });
    // A printf that fails returns -1, which the outer print shows after the warning and a line
    // end.
    const auto problem = [](const std::string& arguments, const std::string& text) {
        return Case{"print(printf(" + arguments + "))", warning("printf: " + text) + "\n-1"};
    };
    expectPrinted({
        problem("", "first argument must be format string"),
        problem("'%f', 's'", "wrong argument type for format"),
        problem("'%%', 1", "invalid format specifier"),
        problem("'%'", "not enough arguments for format string"),
        problem("'%', 1", "premature end of format string"),
        problem("'\\q'", "invalid escape character"),
    });
    // At this level print, the trace of f and the warning that printf(2) would give all stay
    // silent. The messages are compared without untraced() so that the trace counts too.
    Vornic_setPrintLevel(2);
    EXPECT_EQ(host.parse("float f() { return print(1) } f() printf(2)"), 0);
    EXPECT_EQ(host.messages(), "");
}

TEST_F(Values, Builtins)
{
    // interp spreads 0 to 1 over the whole list: .75 of the way through three items is position
    // 1.5, hence 15. index finds strings by their content but lists by identity, so l is found and
    // a new {} is not. It compares numbers exactly: .1 + .2 is not found as .3, although `==`
    // calls them equal.
    expectPrinted({
        {"map m list l print(len('abc'), len(5), len({}), len(m), len(l))", "3, 1, 0, 0, 0"},
        {"a = {0, 10, 20} print(interp(a, .75), interp(a, 2), interp(a, 0/0), interp({}, 1))",
         "15, 20, 0, 0"},
        {"l = {} a = {1, 'ab', l} print(index(a, 'a' + 'b'), index(a, l), index(a, {}))",
         "1, 2, -1"},
        {"list l print(index({.3}, .1 + .2), contains({1, 2}, 2), contains(l, 2))", "-1, 1, 0"},
        {"print(type({}), type(1), tostring(2.5))", R"("list", "float", "2.5")"},
        {"print(len())", warning("len: must have one argument") + "0"},
        {"print(interp({1, 's'}, 0))",
         warning("interp: list elements to interpolate must both be floats") + "-1"},
        {"print(tostring('a'))", warning("tostring: argument must be float type") + "\"\""},
    });
    // The text of error() is not a format, so the %s comes out unchanged.
    expectRefused({{"error('100%s')", "[parser]: 100%s (near line 1)"}, {"error()", "message"}});
}

TEST(ZizoValue, OperatorsRefuseTheWrongTypes)
{
    // In C++ a fractional index is cut and not interpolated: list[1.9] is the item at 1, which is
    // 2.0, where a score would read a value between two items.
    const ZizoValue list = array_to_float_list(std::array{1.0, 2.0});
    EXPECT_TRUE(list[1.9] == 2.0 && list[0.0] < list[1.0]);
    EXPECT_THROW((void)(list == 1.0), NonmatchingTypeException);
    EXPECT_THROW((void)(makeString("a") < makeString("b")), InvalidTypeException);
    EXPECT_THROW(list[list], InvalidTypeException);
    EXPECT_EQ(ZizoTypeName(3), nullptr);
}

TEST(ComparisonWith, HoldsWhereTheDifferenceWouldPlaceTheNumber)
{
    // The tolerance must match the one compareNumbers uses, or the numbers built from it below no
    // longer fall on the edge.
    constexpr double kInf = INFINITY, kTolerance = 0x1p-52;
    const double nan = std::nan("");
    // Besides ordinary numbers these are both zeros, numbers too large for the tolerance to
    // change, numbers far smaller than it, half, one and two times the tolerance itself, and
    // values that have no distance to measure.
    const std::array written = {0.0,     -0.0,   1.0,    -1.0,    0.3,        2.0e6,
                                1.0e300, -1e300, 1e-310, -1e-310, kTolerance, -0x1p-53,
                                0x1p-51, kInf,   -kInf,  nan};
    const std::array kOps = {OpKind::kEqual,   OpKind::kNotEqual,  OpKind::kLess,
                             OpKind::kGreater, OpKind::kLessEqual, OpKind::kGreaterEqual};
    for (double b : written) {
        // Each written number, its neighbours, the numbers at the tolerance from it and just
        // inside and outside that, and the numbers that lie on no side or far off.
        std::vector<double> numbers = {nan, kInf, -kInf, 0.0, -0.0, 1e300, -1e300};
        for (double x : {b, b + kTolerance, b - kTolerance, b + 2 * kTolerance, b - 2 * kTolerance,
                         b + 0.5, b - 0.5}) {
            // Adds x twice and then its three nearest neighbours on each side. With 1e300 the
            // tolerance is lost in rounding, so only these steps give numbers that differ slightly
            // from b.
            double below = x, above = x;
            for (int step = 0; step < 4; ++step) {
                numbers.push_back(below);
                numbers.push_back(above);
                below = std::nextafter(below, -kInf);
                above = std::nextafter(above, kInf);
            }
        }
        for (OpKind op : kOps) {
            // One comparison is built for each number and operator and then asked about every a,
            // so its answers must not depend on earlier calls.
            const ComparisonWith comparison(b, sidesOf(op));
            for (double a : numbers)
                ASSERT_EQ(comparison.holds(a), compareNumbers(sidesOf(op), a, b))
                    << a << " " << opName(op) << " " << b;
        }
    }
}

TEST(WholeDivisor, GivesTheRemainderOfTheWholeParts)
{
    // The remainder of whole numbers below 2^53 is exact in floating point, which makes fmod an
    // independent judge; `%` gives +0 where fmod gives -0.
    const auto expected = [](double a, double b) {
        // The fractions go first because `%` works on whole parts: 7.9 by 3 leaves 1, where fmod
        // alone would leave 1.9.
        const double rest = std::fmod(std::trunc(a), std::trunc(b));
        // -0.0 == 0 is true, so this also turns a negative zero into +0.
        return rest == 0 ? 0.0 : rest;
    };
    // The whole part of b must not be 0, since fmod would then give NaN, which equals nothing. The
    // sign of a zero needs its own check because ASSERT_EQ takes -0.0 and 0.0 as equal. A failed
    // ASSERT leaves only this lambda, so the loops go on and report further pairs.
    const auto check = [&](double a, double b) {
        const double rest = WholeDivisor(b).remainder(a, refuseZeroDivisor);
        ASSERT_EQ(rest, expected(a, b)) << a << " % " << b;
        ASSERT_FALSE(rest == 0 && std::signbit(rest)) << a << " % " << b;
        ASSERT_EQ(rest, wholeRemainder(a, b)) << a << " % " << b;
    };
    // Both limits are exact in a double, and so are the halves and quarters next to them. kMax +
    // 0.5 is cut back to kMax and stays within 32 bits, while kMin - 1.25 is cut to -2147483649
    // and falls outside.
    constexpr double kMin = -2147483648.0, kMax = 2147483647.0;
    // Dividends just inside and outside 32 bits, where the fast path begins and ends.
    const std::array edges = {
        kMin,     kMin + 1,   kMin - 0.5, -65537.0,    -3.0,  -2.0,    -1.5,        -0.5,     0.0,
        0.9,      1.0,        2.0,        3.0,         7.9,   65536.0, 1.0e9,       kMax - 1, kMax,
        kMax + 1, kMax + 0.5, kMin - 1,   kMin - 1.25, 5.0e9, -5.0e9,  4294967296.0};
    // Divisors cut to 0, such as 0.9 and -0.5, have no remainder and are left out. Those cut to -1
    // are covered by the loop after this one.
    for (double a : edges)
        for (double b : edges)
            if (std::trunc(b) != 0 && std::trunc(b) != -1)
                check(a, b);
    // Every remainder by a divisor of magnitude 1 is 0.
    for (double a : edges)
        for (double b : {1.0, -1.0, 1.5, -1.9})
            check(a, b);
    // NaN has no whole part in range, and goes the way of any other such dividend.
    for (double b : {3.0, -7.0, 2147483647.0})
        EXPECT_EQ(WholeDivisor(b).remainder(std::nan(""), refuseZeroDivisor),
                  wholeRemainder(std::nan(""), b))
            << b;
    // The fixed seed gives the same pairs on every run with the same library, so a failure can be
    // repeated.
    std::mt19937_64 random(7);
    // The upper end is excluded, so kMax + 1 lets floor reach kMax itself, and every whole number
    // of 32 bits can come up.
    std::uniform_real_distribution<double> whole(kMin, kMax + 1);
    std::uniform_int_distribution<int> small(2, 1000);
    for (int i = 0; i < 200000; ++i) {
        const double a = std::floor(whole(random));
        // Odd rounds divide by a number from the whole range, where the quotient is mostly small;
        // even rounds use 2 to 1000, which gives large quotients.
        check(a, i % 2 ? std::floor(whole(random)) : small(random));
        // Turns both signs around for a divisor that is always negative. The negative of kMin is
        // 2147483648, just outside 32 bits, and must still come out right.
        check(-a, -small(random));
    }
}

}  // namespace
}  // namespace vornic::test
