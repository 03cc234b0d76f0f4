/*
 * Keeps numbered arrays in static storage and lets a score fill, change, read and sum them. The
 * functions reach an array through numbered(), which refuses a bad number, and they share its
 * count, which bounds what can be read.
 */
#include "functions/arrays.h"

#include "functions/refuse.h"

#include <array>

namespace vornic {
namespace {

constexpr int kArrays = 32, kLength = 256;

struct NumberedArray {
    std::array<double, kLength> values;
    int count;

    /// The count can reach one past the storage.
    double at(int index) const { return index >= 0 && index < kLength ? values[index] : 0; }
};

std::array<NumberedArray, kArrays> zizo_array;

NumberedArray& numbered(const char* name, int array)
{
    if (array < 0 || array >= kArrays)
        refuse(name, formatted("Array number must be between 0 and %d.", kArrays - 1));
    return zizo_array[array];
}

}  // namespace

double m_load_array(int array, Doubles values)
{
    NumberedArray& target = numbered("load_array", array);
    const int loaded = std::min(static_cast<int>(values.size()), kLength);
    // At most 256 values are taken, and places past the loaded ones keep what they held before.
    std::copy_n(values.begin(), loaded, target.values.begin());
    target.count = loaded + 1;  // one too many, which get_size makes up for
    return loaded;
}

double m_put_array(int array, int index, float value)
{
    NumberedArray& target = numbered("put_array", array);
    if (index < 0 || index >= kLength)
        return -1;
    target.values[index] = value;
    target.count = std::max(target.count, index + 1);
    return index;
}

double m_get_array(int array, int index)
{
    const NumberedArray& source = numbered("get_array", array);
    // An index past the count is pulled back. An array that was never filled has count 0, so the
    // index becomes -1 and reads as 0.
    return source.at(std::min(index, source.count - 1));
}

double m_get_size(int array)
{
    return numbered("get_size", array).count - 1;
}

double m_get_sum(int array, float last)
{
    const NumberedArray& source = numbered("get_sum", array);
    // `last` is included, so 2 adds places 0, 1 and 2, but a `last` at or past the count gives 0
    // instead of a shorter sum.
    if (last >= static_cast<float>(source.count))
        return 0;
    float sum = 0;
    for (int i = 0; static_cast<float>(i) <= last; ++i)
        sum += source.at(i);
    return sum;
}

}  // namespace vornic
