/*
 * Runs plottable and fplot with a small shell script in the place of gnuplot, and reads back what
 * they hand over. The shell script sends its argument through a fifo, from which plotted learns
 * the name of the plot script and, inside that, the name of the data file. The last test covers
 * the graph in characters, which fplot draws on standard output when it gets no pause.
 */
#include "functions/gens/genFunctions.h"
#include "functions/tables/tableFunctions.h"
#include "functions/tables/tableTesting.h"
#include "support/TempDir.h"

#include <sys/stat.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// Puts a program named gnuplot first on the path, which only passes on the name of its script.
class Plotting : public testing::Test {
protected:
    Plotting()
    {
        writeFile("gnuplot", "#!/bin/sh\nprintf %s \"$1\" > started\n");
        chmod("gnuplot", 0700);
        // Opening a fifo for reading waits for a writer, so plotted can't run ahead of a program
        // that is still starting.
        mkfifo("started", 0600);
        // The path holds just this folder, so a gnuplot installed on the machine is not found even
        // when this one is removed.
        setenv("PATH", _folder.path().c_str(), 1);
    }

    /// Waits for the program, and returns the script that it was given followed by the data.
    std::string plotted()
    {
        const std::string scriptPath = readFile("started"), script = readFile(scriptPath);
        const size_t start = script.find("/tmp/vornic_plot_data_");
        const std::string dataPath = script.substr(start, script.find('\'', start) - start);
        const std::string data = readFile(dataPath);
        EXPECT_THAT(script, HasSubstr("plot '" + dataPath + "' notitle"));
        EXPECT_THAT(script, HasSubstr("\n!rm '" + dataPath + "' '" + scriptPath + "'\n"));
        // The rm line in the script is not carried out here, as no real gnuplot reads it.
        std::filesystem::remove(scriptPath);
        std::filesystem::remove(dataPath);
        return script + data;
    }

    TempDir _folder;
    const Arg _table = literal({1, 0.5});
};

TEST_F(Plotting, HandsGnuplotAScriptAndTheValues)
{
    using testing::AllOf;
    ASSERT_EQ(plottable(Call{_table}), 0);
    EXPECT_THAT(plotted(), AllOf(HasSubstr("aqua 1"), HasSubstr("title \"Table\""),
                                 HasSubstr("notitle with lines\n"),
                                 HasSubstr("pause 10\n1.000000\n0.500000\n")));
    ASSERT_EQ(plottable(Call{_table, "with points lc rgb '#ff0000'", 3.9}), 0);
    EXPECT_THAT(plotted(),
                AllOf(HasSubstr("aqua 2"), HasSubstr("'#ff0000'\n"), HasSubstr("pause 3\n")));

    gen(7, 2, 2, {1, 2});
    ASSERT_EQ(fplot(7, 5, std::nullopt), 0);
    EXPECT_THAT(plotted(), AllOf(HasSubstr("aqua 1"), HasSubstr("title \"Function 7\""),
                                 HasSubstr("pause 5\n0 1.000000\n1 2.000000\n")));
}

TEST_F(Plotting, KeepsAScoresTextFromTheShell)
{
    // Each string holds something that gnuplot takes for more than plot options, such as a new
    // command, a backquote or a piped input.
    for (const char* commands : {"; !ls", "\nsystem 'ls'", "title `ls`", "title system('ls')",
                                 ", '< ls'", "@macro", "title \"\\140ls\\140\""}) {
        EXPECT_EQ(plottable(Call{_table, commands}), -1) << commands;
        EXPECT_THAT(printed(), HasSubstr("Plot commands may hold only"));
    }
}

TEST_F(Plotting, SaysWhyThereIsNoPlot)
{
    EXPECT_EQ(plottable(Call{literal({})}), -1);
    EXPECT_THAT(printed(), HasSubstr("Cannot print this kind of table"));
    std::filesystem::remove("gnuplot");
    EXPECT_EQ(plottable(Call{_table}), -1);
    EXPECT_THAT(printed(), HasSubstr("Can't find the program gnuplot."));
}

TEST_F(Plotting, DrawsInCharacters)
{
    std::vector<float> values(79, 1);
    values[1] = 0.95;
    std::fill(values.begin() + 3, values.end(), -1);
    gen(1, 2, 79, values);
    testing::internal::CaptureStdout();
    EXPECT_EQ(fplot(1, std::nullopt, std::nullopt), 0);

    const std::string gap(75, ' ');
    // A value of 1 lies on the edge of the second band, not beyond it.
    std::string expected = "\\ \\\n -\n";
    // Bands 9 down to -10 give 20 lines, with the axis drawn across band 0. Column 2 shows the
    // fall from 1 to -1, and the last column the rise back to the first value.
    for (int band = 9; band > -11; --band)
        expected += band == 0 ? std::string(79, '-') + "\n" : "  |" + gap + "|\n";
    expected += "   " + std::string(75, '-') + "/\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
}  // namespace vornic::test
