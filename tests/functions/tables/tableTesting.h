#pragma once

#include "base/Option.h"
#include "base/functionTables.h"
#include "base/messages.h"
#include "functions/gens/makegen.h"
#include "functions/tables/maketable.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

namespace vornic::test {

using Values = std::vector<double>;
using Call = std::vector<Arg>;

/// Everything printed since the last call. From the first call on, that includes advisories.
inline std::string printed()
{
    Option::_print = kPrintAdvice;
    std::string all;
    for (const char* text = takeMessages(); text && *text; text += std::strlen(text) + 1)
        all += text;
    return all;
}

inline auto near(const Values& expected, double tolerance = 1e-12)
{
    return testing::Pointwise(testing::DoubleNear(tolerance), expected);
}

/// All the values of a field; none if there is no field.
inline Values valuesOf(PField* field)
{
    Values values(field ? field->values() : 0);
    if (field)
        field->copyValues(values.data());
    return values;
}

inline Values valuesOf(const Handle& handle)
{
    return valuesOf(fieldOf(handle.get()));
}

/// The values that maketable makes of a call, with "nonorm" put in after the type.
inline Values raw(Call call)
{
    Call withOption;
    withOption.reserve(call.size() + 1);
    for (const Arg& arg : call) {
        withOption.push_back(arg);
        if (withOption.size() == 1)
            withOption.emplace_back("nonorm");
    }
    return valuesOf(maketable(withOption));
}

inline Arg literal(Values values)
{
    return maketable(Call{"literal", "nonorm", 0, std::move(values)});
}

inline Values inSlot(int slot)
{
    const std::span<double> table = functionTable(slot);
    return {table.begin(), table.end()};
}

inline double gen(int slot, int generator, double size, std::vector<float> arguments,
                  const char* fileName = nullptr)
{
    return makegen(slot, generator, size, arguments, fileName);
}

}  // namespace vornic::test
