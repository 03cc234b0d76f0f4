#include "functions/utility.h"

#include "base/Option.h"
#include "engine/Vornic.h"
#include "functions/refuse.h"

#include <cstdlib>
#include <cstring>

namespace vornic {
namespace {

double setControlRate(const char* name, int rate)
{
    if (rate < 1)
        refuse(name, "Control rate must be greater than 0!");
    resetval = rate;
    vornic_advise(name, "Control rate set to %d updates per second.", rate);
    return 0;
}

}  // namespace

double m_reset(int rate)
{
    return setControlRate("reset", rate);
}

double m_control_rate(int rate)
{
    return setControlRate("control_rate", rate);
}

double m_print(double value)
{
    printMessage("Value = %10.8f\n", value);
    return 0;
}

double m_print_on(std::optional<int> level)
{
    printLevel = level.value_or(kPrintCalls);
    return 1;
}

double m_print_off()
{
    printLevel = kPrintFatal;
    return 0;
}

double m_stringify(std::optional<double> string)
{
    if (!string)
        refuse("stringify", R"(usage: stringfy("some_quoted_string"))");
    return *string;
}

double stringtofloat(Args args)
{
    if (args.size() != 1 || !args[0].string())
        refuse("stringtofloat", "Usage: stringtofloat(some_string_containing_a_number");
    const char* number = std::strpbrk(args[0].string(), "0123456789+-.");
    return number ? std::strtof(number, nullptr) : 0;
}

double get_time(Args)
{
    return static_cast<double>(Vornic::elapsed + Vornic::sBufferFrameCount) / Vornic::sSamplingRate;
}

double m_system(const char* command)
{
    if (!command)
        refuse("system", R"(Usage: system("command"))");
    return std::system(command);
}

}  // namespace vornic
