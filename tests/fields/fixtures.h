#pragma once

#include "fields/PField.h"

#include <gmock/gmock.h>

namespace vornic::test {

inline Ref<PField> constant(double value)
{
    return makeRef<ConstPField>(value);
}

inline Ref<PField> tableOf(Array values)
{
    return makeRef<TablePField>(std::move(values));
}

/// A field's values, by index.
inline Array valuesOf(const Ref<PField>& field)
{
    Array values(field->values());
    field->copyValues(values.data());
    return values;
}

/// What a field gives for `count` reads at the start of a note.
inline Array reads(const Ref<PField>& field, int count)
{
    Array values(count);
    for (double& value : values)
        value = field->doubleValue(0.0);
    return values;
}

inline auto IsNear(const Array& expected, double tolerance = 1e-12)
{
    return testing::Pointwise(testing::DoubleNear(tolerance), expected);
}

}  // namespace vornic::test
