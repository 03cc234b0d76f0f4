#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace vornic {

struct Plot {
    std::string title;
    /// The score's own text for the end of gnuplot's plot command, such as "with lines".
    std::string commands;
    /// How many seconds the plot stays up.
    int pause;
};

/// Shows plots through gnuplot, which runs in the background, each in a window of its own.
class Plotter {
public:
    /// `caller` is the name that errors are reported under.
    constexpr explicit Plotter(const char* caller) : _caller(caller) {}

    /// `writeData` answers whether it had anything to write. Returns 0 once gnuplot has been
    /// started, or -1 after a fatal error, which leaves no files behind.
    int show(const Plot& plot, const std::function<bool(FILE*)>& writeData);

private:
    const char* _caller;
    int _window = 1;
};

}  // namespace vornic
