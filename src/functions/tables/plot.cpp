#include "functions/tables/plot.h"

#include "base/Descriptor.h"
#include "base/Stream.h"
#include "base/messages.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace vornic {
namespace {

/// A new file with a name of its own, which is removed again unless it is handed over.
class TemporaryFile {
public:
    explicit TemporaryFile(const char* pattern) : _path(pattern), _descriptor(mkstemp(_path.data()))
    {
        _owned = static_cast<bool>(_descriptor);
    }

    ~TemporaryFile()
    {
        if (_owned)
            unlink(path());
    }

    bool exists() const { return _owned; }
    const char* path() const { return _path.c_str(); }
    void handOver() { _owned = false; }

    Stream open()
    {
        Stream stream(fdopen(_descriptor.get(), "w"));
        if (stream)
            _descriptor.release();
        return stream;
    }

private:
    std::string _path;
    Descriptor _descriptor;
    bool _owned = false;
};

/// gnuplot has many ways to the shell: a second command, backquotes, macros, system(), a second
/// plot whose data come from a pipe. Each needs a character that no plot style does.
bool isPlainStyle(std::string_view commands)
{
    return std::ranges::all_of(commands, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view(" .:+-_#\"'").find(c) != std::string_view::npos;
    });
}

bool gnuplotIsInstalled()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access(((folder.empty() ? "." : folder) + "/gnuplot").c_str(), X_OK) == 0)
            return true;
    return false;
}

// Without aqua, gnuplot keeps the terminal that it chose for itself, or draws in characters.
constexpr const char* kScript = "if (GPVAL_TERM eq \"unknown\") { set term dumb }\n"
                                "if (strstrt(GPVAL_TERMINALS, \"aqua\")) { set term aqua %d }\n"
                                "set title \"%s\"\n"
                                "set grid\n"
                                "plot '%s' notitle %s\n"
                                "!rm '%s' '%s'\n"
                                "pause %d\n";

}  // namespace

int Plotter::show(const Plot& plot, const std::function<bool(FILE*)>& writeData)
{
    if (!isPlainStyle(plot.commands))
        return die(_caller, "Plot commands may hold only letters, digits, spaces, quotes and "
                            ". : + - _ #");
    if (!gnuplotIsInstalled())
        return die(_caller, "Can't find the program gnuplot.");

    TemporaryFile data("/tmp/vornic_plot_data_XXXXXX"), script("/tmp/vornic_plot_cmds_XXXXXX");
    if (!data.exists() || !script.exists())
        return die(_caller, "Can't make temp files for gnuplot.");
    {
        const Stream dataStream = data.open(), scriptStream = script.open();
        if (!dataStream || !scriptStream)
            return die(_caller, "Can't open temp files for gnuplot.");
        if (!writeData(dataStream.get()))
            return die(_caller, "Cannot print this kind of table");
        std::fprintf(scriptStream.get(), kScript, _window++, plot.title.c_str(), data.path(),
                     plot.commands.c_str(), data.path(), script.path(), plot.pause);
        if (!flushed(dataStream.get()) || !flushed(scriptStream.get()))
            return die(_caller, "Can't write temp files for gnuplot.");
    }

    // The status tells nothing of a job in the background, least of all in a host that reaps its
    // own children.
    [[maybe_unused]] const int status =
        std::system(formatted("gnuplot %s &", script.path()).c_str());
    data.handOver();
    script.handOver();
    return 0;
}

}  // namespace vornic
