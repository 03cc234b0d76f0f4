// The control rate, printing, strings, and the score's dealings with the process around it.
#pragma once

#include "base/Arg.h"
#include "functions/legacy.h"

namespace vornic {

/// Two names for setting the control rate, in updates per second.
double m_reset(int rate);
double m_control_rate(int rate);

double m_print(double value);
double m_print_on(std::optional<int> level);
double m_print_off();

/// The number that stands for a string.
double m_stringify(std::optional<double> string);

/// The first number in a string.
double stringtofloat(Args args);

/// The engine's clock, in seconds: the end of the next buffer.
double get_time(Args args);

/// Runs a shell command and returns its wait status.
double m_system(const char* command);

/// Stands for n_arg, f_arg, i_arg and s_arg: a host has no way to give a score arguments.
inline double noScriptArgument()
{
    return 0;
}

}  // namespace vornic
