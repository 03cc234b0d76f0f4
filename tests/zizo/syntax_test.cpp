/*
 * Feeds short scores to the interpreter and checks how it splits them into tokens, groups
 * operators, refuses bad syntax and reads included files. Rows of a table share no variables,
 * because the parser is destroyed before each; the consecutive parse calls in the include test do
 * share them. Several scores are sized to sit on either side of a limit, so a changed limit means
 * changed numbers here.
 */
#include "support/TempDir.h"
#include "zizo/scoreTables.h"

#include <fcntl.h>
#include <unistd.h>

namespace vornic::test {
namespace {

using namespace std::string_literals;
using Syntax = ScoreTest;

TEST_F(Syntax, Tokens)
{
    // An exponent needs a decimal point before it: 1.e2 is 100, but 15e2 is the number 15 followed
    // by the name e2. Block comments nest, and one left open swallows the rest of the score
    // without an error. The longest string token has 2045 characters plus its two quotes, 2047 in
    // all.
    expectPrinted({
        {"print(1., .5, 1.e2, 1.5E-3, .5e+3, 1.e999)", "1, 0.5, 100, 0.0015, 500, inf"},
        {"x = 15e2 = 3 print(x, e2)", "15, 3"},
        {"a#b = 1 True = 2 print(a#b, True, TRUE, false)", "1, 2, 1, 0"},
        {"print(1 <> 2, 2 ** 3, ~1, not 0, 1 and 0, 1 or 0)", "1, 8, 0, 1, 0, 1"},
        {R"(print("a\", 'b"c', len("x)"
         "\ny\"))",
         R"("a\", "b"c", 3)"},
        {"/* a /* b */ c */ print(1) // /*\n# print(2)\n/* /* */ print(3)", "1"},
        {"print(len('" + std::string(2045, 'x') + "'))", "2045"},
        {"x = $foo print(x)", warning("Argument variables not supported") + "(void)"},
    });
    expectRefused({
        {"x = 1\r\n", "[parser-yyerror]: near line 1: invalid character: (13) '\r'"},
        {"/*\n*/ x = 'a\nb' // c\n@", "near line 4: invalid character: (64) '@'"},
        {"x = \"open", "invalid character: (34)"},
        {"x = 1\0"s, "invalid character: (0)"},
        {"x = \xe9", "invalid character: (233)"},
        {"x = $1", "invalid character: (36)"},
        {"x = '" + std::string(2046, 'x') + "'", "token too large, exceeds YYLMAX"},
        {std::string(2048, 'x'), "[parser-yyfatalerror]: near line 1: token too large"},
    });
}

TEST_F(Syntax, Precedence)
{
    // `%` takes a whole sum on its right but only the nearest operand on its left: 9 % 3 + 4 is 9
    // % 7 = 2, and 5 * 9 % 4 is 5 * 1 = 5. `^` groups from the left, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64.
    // `!` binds tighter than `==` but looser than `<`: !1 < 2 is !(1 < 2) = 0.
    expectPrinted({
        {"print(1 + 2 * 3 ^ 2, 2 ^ 3 ^ 2, -8 ^ 2, 8 - 4 - 2, 8 / 4 / 2)", "19, 64, 64, 2, 1"},
        {"print(9 % 3 + 4, 1 + 9 % 3 + 4, 5 * 9 % 4, -9 % 3 + 4, 9 % 4 < 2)", "2, 3, 5, -2, 1"},
        {"print(1 || 1 && 0, 2 == 2 && 3, !2 == 1, !1 < 2, 2 == 2 == 1)", "1, 1, 0, 0, 1"},
        {"x = y = 2 + 1; print(x, y, true + true)", "3, 3, 2"},
        {"if 1 if 0 print(1) else print(2)", "2"},
        {"a = 1 if a < 2 { a = (a > 0) + 4 } print(a)", "5"},
    });
}

TEST_F(Syntax, Errors)
{
    // The last row declares 201 variables, one above the limit.
    expectRefused({
        {"x = 1 }", "syntax error, unexpected '}'\n"},
        {"float f() { x = 1 }", "syntax error, unexpected '}'\n"},
        {"x = 1;;", "syntax error, unexpected ';'\n"},
        {"float", "unexpected $end, expecting TOK_IDENT\n"},
        {"if (1", "unexpected $end, expecting TOK_OR or TOK_AND or TOK_EQU or ')'\n"},
        {"if (1) x = 1; else y = 2", "unexpected TOK_ELSE"},
        {"x = 1 < 2", "unexpected '<'"},
        {"print(1 < 2 < 3)", "unexpected '<'"},
        {"a = {1} a[0] += 2", "unexpected TOK_PLUSEQU"},
        {"x = f()[0]", "unexpected '['"},
        {"mfunction f() { return 1 }", "unexpected '('"},
        {"return 1", "return statements not allowed in main score"},
        {"float f() { float g() { return 1 } return 1 }", "nested function decls not allowed"},
        {"struct S x, y = {1}", "Only one struct variable can be initialized at a time"},
        {"float a" + repeated(", a", 200), "at most 200 variables"},
    });
    EXPECT_EQ(host.refusal("x = 1\ny = )"),
              "*** ERROR [parser-yyerror]: near line 2: syntax error, unexpected ')'\n"
              "\n*** WARNING [Vornic_parseScore]:  caught parse exception: Parser error\n\n");
}

TEST_F(Syntax, TheParserStackHolds199Entries)
{
    // The start state, `x`, `=`, the opening parentheses, the value and one closing parenthesis.
    const auto nested = [](int n) { return "x = " + repeated("(", n) + "7" + repeated(")", n); };
    // 194 parentheses and the five other entries make 199; one more parenthesis needs a 200th.
    expectPrinted({{nested(194) + " print(x)", "7"}});
    expectRefused({{nested(195), "memory exhausted"}, {repeated("{", 100000), "memory exhausted"}});
}

TEST_F(Syntax, AStatementRunsAsSoonAsItIsKnownToBeComplete)
{
    // The bad character or token stops the parse, so a 7 at the start of the messages shows that
    // the statement had run before the error was met.
    const auto ran = [&](const char* score) { return host.refusal(score).starts_with("7\n"); };
    EXPECT_TRUE(ran("print(7) @"));
    EXPECT_TRUE(ran("{ print(7) } @"));
    EXPECT_TRUE(ran("x = print(7) y @"));
    EXPECT_FALSE(ran("x = print(7) @"));       // an operator might have followed
    EXPECT_FALSE(ran("if 1 { print(7) } @"));  // or an `else`
    EXPECT_FALSE(ran("{ print(7) ) }"));
}

TEST_F(Syntax, Includes)
{
    const TempDir folder;
    std::filesystem::create_directory("library");
    setIncludeDirectory("library");
    writeFile("library/count", "n += 1");
    writeFile("lines", "\n\nerror('here')");
    writeFile("open", "x = 1 /*");
    // Adds 1.25 to n 5000 times, which gives the 6250 expected below; a token lost or split
    // between two reads would change the sum.
    writeFile("long", "n = 0" + repeated(" n += 1.25", 5000));  // tokens straddle the reads
    for (int i = 1; i <= 10; ++i)
        writeFile("f" + std::to_string(i), "include f" + std::to_string(i + 1));
    writeFile("f11", "print(11)");

    // The comment opened at the end of `open` goes on in the including score and hides x = 2.
    // Starting at f2 nests ten files, f2 to f11, which is as deep as includes may go; f1 makes it
    // eleven.
    expectPrinted({
        {"n = 0\ninclude count print(n)\ninclude count\nprint(n)", "1\n1"},
        {"include open x = 2 */ print(x)", "1"},
        {"include long\nprint(n)", "6250"},
        {"include f2", "11"},
        {" include = 1\nincludes = 2 /*\ninclude nothing */ print(include, includes)", "1, 2"},
    });
    // No destroy_parser comes between these calls, so n keeps its value and each include adds 1.
    EXPECT_EQ(host.parse("n = 0\ninclude count"), 0);
    EXPECT_EQ(host.parse("include count"), 0);
    EXPECT_EQ(host.eval("n"), 2);

    // POSIX open returns the lowest free descriptor, so the number changes if an include leaves a
    // lower one open.
    const auto nextDescriptor = [] {
        const int fd = open("lines", O_RDONLY);
        close(fd);
        return fd;
    };
    const int before = nextDescriptor();
    expectRefused({
        {"include \"count\"", R"(near line 1: Unable to open include file ""count"")"},
        {"include lines", "here (near line 3)"},
        {"\ninclude long\nerror('back')", "back (near line 3)"},
        {"include f1", "Includes nested too deeply"},
        {"include library", "input in flex scanner failed"},
        {"include /dev/zero", "invalid character: (0)"},
    });
    EXPECT_EQ(nextDescriptor(), before);
}

}  // namespace
}  // namespace vornic::test
